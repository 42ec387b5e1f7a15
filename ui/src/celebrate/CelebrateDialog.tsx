import { useEffect, useRef, useState } from "preact/hooks";
import { api, errorMessageText } from "../api";
import { ErrorLine, useCommand } from "../components";
import { useText } from "../i18n";
import type { ScreenProps } from "../ScreenProps";
import { CelebrationArt } from "./CelebrationArt";
import { celebrationOf, confetti } from "./celebration";

const NAME_MAX = 20;

/**
 * Shown over every screen while the pet has a level not yet celebrated: the
 * hatching, where the pet gets its name, or a level-up. Confirming stores the
 * level as seen, which hides the dialog.
 */
export function CelebrateDialog({ state, setState }: ScreenProps) {
  const t = useText();
  const kind = celebrationOf(state);
  const { dino } = state;
  const [edited, setEdited] = useState(dino.name);
  const { error, busy, run } = useCommand(setState, errorMessageText);
  const nameField = useRef<HTMLInputElement>(null);
  const okButton = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!kind) return;
    setEdited(dino.name);
    (kind === "hatched" ? nameField.current : okButton.current)?.focus();
  }, [kind, dino.name]);

  if (!kind) return null;

  const confirm = () => {
    if (busy) return;
    const acknowledge = () => run(() => api.ackDinoLevel(dino.level));
    const name = edited.trim();
    if (kind === "hatched" && name !== "" && name !== dino.name) void run(() => api.setDinoName(name), acknowledge);
    else void acknowledge();
  };

  return (
    <div class="celebrate-backdrop" role="dialog" aria-modal="true" aria-labelledby="celebrate-title">
      <div class="celebrate-card">
        {confetti.map((piece, i) => (
          <span
            key={i}
            class="confetti"
            style={{ left: `${piece.left}%`, animationDelay: `${piece.delay}s`, background: piece.colour }}
          />
        ))}
        <CelebrationArt kind={kind} stage={dino.stage} equipped={state.pet.equipped} />
        <h2 id="celebrate-title" class="celebrate-title">
          {kind === "hatched" ? t("celebrate.hatchedTitle") : t("celebrate.levelTitle", { n: dino.level })}
        </h2>
        <p class="muted">
          {kind === "hatched" ? t("celebrate.hatchedBody") : t("celebrate.levelBody", { name: dino.name })}
        </p>
        {kind === "hatched" && (
          <label class="field">
            <span>{t("celebrate.nameLabel")}</span>
            <input
              ref={nameField}
              id="celebrate-name"
              class="input"
              type="text"
              maxLength={NAME_MAX}
              value={edited}
              onInput={(event) => setEdited(event.currentTarget.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter") confirm();
              }}
            />
          </label>
        )}
        <ErrorLine text={error} />
        <button
          ref={okButton}
          type="button"
          class="btn primary lg"
          disabled={busy || (kind === "hatched" && edited.trim() === "")}
          onClick={confirm}
        >
          {t("celebrate.ok")}
        </button>
      </div>
    </div>
  );
}
