import { api } from "../../api";
import { ErrorLine, FocusRing, activeProfileOf, formatClock, profileLabel, type RunCommand } from "../../components";
import { useText } from "../../i18n";
import type { AppState, SetState } from "../../state";
import { EmergencyExitPanel } from "./EmergencyExitPanel";
import { StopFillIcon, WarningIcon } from "./homeIcons";
import { useNow } from "./useNow";

interface RunningCardProps {
  state: AppState;
  setState: SetState;
  error: string;
  run: RunCommand<AppState>;
  panelOpen: boolean;
  setPanelOpen: (open: boolean) => void;
}

/** The focus card of a running session: the grace notice, the ring with the countdown, and stop or the emergency exit. */
export function RunningCard({ state, setState, error, run, panelOpen, setPanelOpen }: RunningCardProps) {
  const t = useText();
  // Only the running card follows the time, so the home screen (and the pet's
  // scene in it) is not rendered again four times a second.
  const now = useNow();
  const { session, grace } = state;
  const remaining = Math.max(0, session.endsAtMs - now);
  // The ring steps with the timer's whole seconds, so both change in one frame a second.
  const shownRemaining = Math.ceil(remaining / 1000) * 1000;
  const phaseLength = Math.max(1, session.endsAtMs - session.phaseStartedMs);
  const onBreak = session.phase === "break";
  const stopAllowed = !state.settings.strictMode || onBreak;
  const info = [
    session.kind === "pomodoro" ? t("home.round", { n: session.cycle }) : "",
    session.kind === "scheduled" ? t("home.scheduled", { label: session.label }) : "",
    profileLabel(activeProfileOf(state), t),
  ]
    .filter(Boolean)
    .join("  |  ");

  const stop = () => run(() => api.stopSession());

  let below;
  if (panelOpen) below = <EmergencyExitPanel setState={setState} onClose={() => setPanelOpen(false)} />;
  else if (stopAllowed)
    below = (
      <button type="button" class="btn primary lg" onClick={stop}>
        <StopFillIcon size={20} />
        {t("home.stop")}
      </button>
    );
  else
    below = (
      <div class="stack center">
        <p class="small muted">{t("home.strictNote")}</p>
        <button type="button" class="btn" onClick={() => setPanelOpen(true)}>
          {t("home.emergency")}
        </button>
      </div>
    );

  return (
    <div class="focus-card">
      {grace && grace.untilMs > now && (
        <p class="notice" role="alert">
          <WarningIcon size={18} />
          {t("home.grace", { names: grace.names.join(", "), n: Math.ceil((grace.untilMs - now) / 1000) })}
        </p>
      )}
      <div class="running">
        <FocusRing fraction={shownRemaining / phaseLength} tone={onBreak ? "break" : "focus"}>
          <span class="phase">{t(onBreak ? "home.phase.break" : "home.phase.focus")}</span>
          <span class="timer">{formatClock(remaining)}</span>
          <span class="muted small">{info}</span>
        </FocusRing>
        {below}
      </div>
      <ErrorLine text={error} />
    </div>
  );
}
