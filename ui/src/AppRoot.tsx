import { useEffect, useState } from "preact/hooks";
import { api } from "./api";
import { TextProvider } from "./i18n";
import { MainLayout } from "./MainLayout";
import { listen, type UnlistenFn } from "./native";
import { applyDinoHue } from "./pet/hue";
import { OnboardingWizard } from "./screens/onboarding/OnboardingWizard";
import { Splash } from "./Splash";
import type { AppState } from "./state";

/** Events after which the state is read again. */
export const RELOAD_EVENTS = ["session-changed", "bridge-changed", "pet-changed", "dino-event"] as const;

export const RELOAD_INTERVAL_MS = 10_000;

/** The page's own event asking the pet scene to play a script; the detail names it. */
export const DINO_PLAY = "dino:play";

// Keeps the one copy of the application state: loaded at start, again on
// the change events and every 10 seconds. Each answer replaces the state
// whole, so the answer that arrives last wins; a failed read keeps the
// last state. `first` is the start's read when it was already asked for
// (the page asks as its script loads, so the native side answers while
// the first render runs); without it the root asks when it mounts.
export function AppRoot({ first }: { first?: Promise<AppState> }) {
  const [state, setState] = useState<AppState | null>(null);

  useEffect(() => {
    let alive = true;
    const take = (answer: Promise<AppState>) => {
      answer.then(
        (value) => {
          if (alive) setState(value);
        },
        () => {},
      );
    };
    const reload = () => take(api.getState());
    take(first ?? api.getState());
    const removers: Promise<UnlistenFn>[] = RELOAD_EVENTS.map((event) =>
      listen(event, (payload) => {
        reload();
        if (event === "dino-event" && payload?.kind === "celebrate")
          window.dispatchEvent(new CustomEvent(DINO_PLAY, { detail: "celebrate" }));
      }),
    );
    const timer = window.setInterval(reload, RELOAD_INTERVAL_MS);
    return () => {
      alive = false;
      window.clearInterval(timer);
      for (const remover of removers) remover.then((unlisten) => unlisten(), () => {});
    };
  }, []);

  const color = state?.pet.color;
  useEffect(() => applyDinoHue(color), [color]);

  const theme = state?.settings.theme;
  const language = state?.settings.language;
  useEffect(() => {
    if (theme === undefined || language === undefined) return;
    const root = document.documentElement;
    if (theme === "system") root.removeAttribute("data-theme");
    else root.setAttribute("data-theme", theme);
    root.lang = language;
  }, [theme, language]);

  const subtitle = language === "en" ? "Time to focus" : "Quor zamanı";
  return (
    <>
      {state ? (
        <TextProvider language={state.settings.language}>
          {state.settings.onboarded ? (
            <MainLayout state={state} setState={setState} />
          ) : (
            <OnboardingWizard state={state} setState={setState} />
          )}
        </TextProvider>
      ) : (
        <div class="app" />
      )}
      <Splash subtitle={subtitle} />
    </>
  );
}
