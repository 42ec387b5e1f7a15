import { useEffect, useId, useReducer, useRef } from "preact/hooks";
import { ErrorLine } from "../components";
import { useText } from "../i18n";
import type { AppState } from "../state";
import { installUpdate } from "./installUpdate";
import { ArrowsClockwiseBoldIcon } from "./updateIcons";
import { dialogVisible, initialUpdateDialog, updateDialogReducer } from "./updateDialogState";
import { usePeriodicUpdateCheck } from "./usePeriodicUpdateCheck";

function ProgressBar({ fraction }: { fraction: number | null }) {
  const percent = Math.round((fraction ?? 0) * 100);
  return (
    <div class="progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
      <div style={{ width: `${percent}%` }} />
    </div>
  );
}

// Offers the first update the periodic check finds. It stays out of the way
// during a focus session and after "Later"; an installation that has begun
// goes on while it is hidden.
export function UpdateDialog({ state }: { state: AppState }) {
  const t = useText();
  const [dialog, dispatch] = useReducer(updateDialogReducer, initialUpdateDialog);
  const titleId = useId();
  const updateButton = useRef<HTMLButtonElement>(null);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  usePeriodicUpdateCheck((update) => dispatch({ type: "found", update }));

  const visible = dialogVisible(dialog, state.session.running);
  useEffect(() => {
    if (visible) updateButton.current?.focus();
  }, [visible]);

  const { update, installing, progress, error } = dialog;
  if (!visible || !update) return null;

  const install = async () => {
    dispatch({ type: "installStarted" });
    const outcome = await installUpdate(update, (fraction) => {
      if (alive.current) dispatch({ type: "progress", fraction });
    });
    // On success the installer closes the program; until then the dialog
    // keeps showing the installation.
    if (!outcome.ok && alive.current) dispatch({ type: "installFailed", error: outcome.error });
  };

  const errorLine = error ? (error.kind === "refused" ? error.text : t("update.failed")) : "";
  return (
    <div class="celebrate-backdrop">
      <div class="celebrate-card update-card" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <ArrowsClockwiseBoldIcon size={34} class="update-icon" />
        <h2 id={titleId} class="celebrate-title">
          {t("update.title", { v: update.version })}
        </h2>
        <p class="muted">{t("update.body")}</p>
        {update.body ? <p class="small muted update-notes">{update.body}</p> : null}
        {installing ? <ProgressBar fraction={progress} /> : null}
        <ErrorLine text={errorLine} />
        <div class="update-actions">
          <button ref={updateButton} type="button" class="btn primary" disabled={installing} onClick={install}>
            {t(installing ? "update.installing" : "update.now")}
          </button>
          <button type="button" class="btn ghost" disabled={installing} onClick={() => dispatch({ type: "dismissed" })}>
            {t("update.later")}
          </button>
        </div>
      </div>
    </div>
  );
}
