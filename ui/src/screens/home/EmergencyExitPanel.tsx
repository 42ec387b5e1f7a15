import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../api";
import { ErrorLine, useCommand } from "../../components";
import { useText } from "../../i18n";
import type { EmergencyExitPrompt, SetState } from "../../state";
import { useNow } from "./useNow";

interface EmergencyExitPanelProps {
  setState: SetState;
  onClose: () => void;
}

/**
 * The way out of a strict focus phase: a wait to think it over, then a
 * sentence to type exactly. Opening asks the native side for the request;
 * a pending one comes back with the same sentence and time.
 */
export function EmergencyExitPanel({ setState, onClose }: EmergencyExitPanelProps) {
  const t = useText();
  const now = useNow();
  const [prompt, setPrompt] = useState<EmergencyExitPrompt | null>(null);
  const [typed, setTyped] = useState("");
  const { error, run } = useCommand(setState);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    void run(() => api.requestEmergencyExit(), setPrompt);
  }, []);

  const wait = prompt ? prompt.readyAtMs - now : 0;
  const ready = prompt !== null && wait <= 0;
  useEffect(() => {
    if (ready) input.current?.focus();
  }, [ready]);

  if (!prompt) return <p class={error ? "error" : undefined}>{error || t("exit.loading")}</p>;

  const confirm = () => run(() => api.confirmEmergencyExit(typed));
  const cancel = () => {
    api.cancelEmergencyExit().catch(() => {});
    onClose();
  };

  return (
    <div class="panel stack">
      {ready ? (
        <>
          <p>{t("exit.type")}</p>
          <p class="phrase">{prompt.phrase}</p>
          <label class="sr-only" for="exit-input">
            {prompt.phrase}
          </label>
          <input
            ref={input}
            id="exit-input"
            class="input"
            type="text"
            autocomplete="off"
            spellcheck={false}
            value={typed}
            onInput={(event) => setTyped(event.currentTarget.value)}
          />
          <button type="button" class="btn primary" onClick={confirm}>
            {t("exit.confirm")}
          </button>
        </>
      ) : (
        <>
          <p>{t("exit.think")}</p>
          <p class="muted">{t("exit.wait", { n: Math.ceil(wait / 1000) })}</p>
        </>
      )}
      <ErrorLine text={error} />
      <button type="button" class="btn ghost" onClick={cancel}>
        {t("exit.cancel")}
      </button>
    </div>
  );
}
