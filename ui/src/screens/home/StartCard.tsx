import { useState } from "preact/hooks";
import { api } from "../../api";
import { ErrorLine, PageHeader, SegmentedControl, ToggleSwitch, profileLabel, type RunCommand, type SegmentedOption } from "../../components";
import { useText } from "../../i18n";
import type { AppState, SetState } from "../../state";
import { PlayFillIcon, WarningIcon } from "./homeIcons";
import { blockCounts, pomodoroBreakMin, presetLengths, startArguments, type LengthChoice, type StartChoice } from "./sessionStart";

interface StartCardProps {
  state: AppState;
  setState: SetState;
  choice: StartChoice;
  setChoice: (choice: StartChoice) => void;
  error: string;
  run: RunCommand<AppState>;
}

/** The focus card without a running session: length, pomodoro, what will be blocked, profile and start. */
export function StartCard({ state, setState, choice, setChoice, error, run }: StartCardProps) {
  const t = useText();
  const { length, customText, pomodoro } = choice;
  // Re-renders after a refused profile change, so the list box shows the state's profile again.
  const [, setRefusals] = useState(0);

  const options: SegmentedOption<LengthChoice>[] = [
    ...presetLengths.map((n) => ({ value: n, label: t("home.minutes", { n }) })),
    { value: "custom", label: t("home.custom") },
  ];
  const counts = blockCounts(state);
  const { profiles, activeProfile } = state.settings;

  const start = () => {
    const args = startArguments(choice);
    void run(() => api.startSession(args.pomodoro, args.focusMin, args.breakMin));
  };

  const chooseProfile = (id: string) => {
    api.setActiveProfile(id).then(setState, () => setRefusals((n) => n + 1));
  };

  return (
    <div class="focus-card">
      <PageHeader title={t("home.title")} subtitle={t("home.sub")} />
      <div class="focus-row">
        <SegmentedControl label={t("home.title")} value={length} options={options} onChange={(value) => setChoice({ ...choice, length: value })} />
        <label class="row small">
          <span>{t("home.pomodoro")}</span>
          <ToggleSwitch label={t("home.pomodoro")} checked={pomodoro} onChange={(on) => setChoice({ ...choice, pomodoro: on })} />
        </label>
      </div>
      {length === "custom" && (
        <label class="field">
          <span>{t("home.customLabel")}</span>
          <input
            id="custom-min"
            class="input narrow"
            type="number"
            min={1}
            max={600}
            value={customText}
            onInput={(event) => setChoice({ ...choice, customText: event.currentTarget.value })}
          />
        </label>
      )}
      {pomodoro && <p class="small muted">{t("home.pomodoroDesc", { n: pomodoroBreakMin })}</p>}
      <div class="row">
        {counts.apps + counts.sites === 0 ? (
          <p class="notice grow">
            <WarningIcon size={18} />
            {t("home.noBlocks")}
          </p>
        ) : (
          <p class="grow">{t("home.summary", { a: counts.apps, s: counts.sites })}</p>
        )}
        {profiles.length > 1 && (
          <label class="row small">
            <span>{t("side.profile")}</span>
            <select class="input" value={activeProfile} onChange={(event) => chooseProfile(event.currentTarget.value)}>
              {profiles.map((profile) => (
                <option key={profile.id} value={profile.id}>
                  {profileLabel(profile, t)}
                </option>
              ))}
            </select>
          </label>
        )}
        <button type="button" class="btn primary lg" onClick={start}>
          <PlayFillIcon size={20} />
          {t("home.start")}
        </button>
      </div>
      <ErrorLine text={error} />
    </div>
  );
}
