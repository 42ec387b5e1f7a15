import { useEffect, useState } from "preact/hooks";
import { api, type AppState } from "./api";
import { listen, type UnlistenFn } from "./native";

const RELOAD_EVENTS = ["session-changed", "bridge-changed", "pet-changed", "dino-event"];

// Keeps the one copy of the application state: loaded at start, again on
// the change events and every 10 seconds. The screens come later; until
// then the root shows what the state says about the page's set-up.
export function AppRoot() {
  const [state, setState] = useState<AppState | null>(null);

  useEffect(() => {
    const reload = () => {
      api.getState().then(setState, () => {});
    };
    reload();
    const removers: Promise<UnlistenFn>[] = RELOAD_EVENTS.map((event) =>
      listen<{ kind?: string } | null>(event, (payload) => {
        reload();
        if (event === "dino-event" && payload?.kind === "celebrate")
          window.dispatchEvent(new CustomEvent("dino:play", { detail: "celebrate" }));
      }),
    );
    const timer = window.setInterval(reload, 10_000);
    return () => {
      window.clearInterval(timer);
      for (const remover of removers) remover.then((unlisten) => unlisten(), () => {});
    };
  }, []);

  useEffect(() => {
    if (!state) return;
    const root = document.documentElement;
    if (state.settings.theme === "system") root.removeAttribute("data-theme");
    else root.setAttribute("data-theme", state.settings.theme);
    root.lang = state.settings.language;
  }, [state?.settings.theme, state?.settings.language]);

  if (!state) return <div class="app" />;
  const english = state.settings.language === "en";
  return (
    <div class="app" data-ready="true">
      <main class="content">
        <h1 class="brand-name">Vornelix</h1>
        <p class="muted">{english ? "Time to focus" : "Quor zamanı"}</p>
      </main>
    </div>
  );
}
