import { api } from "../../api";
import { activeProfileOf, ErrorLine, PageHeader, useCommand } from "../../components";
import { useText } from "../../i18n";
import type { ScreenProps } from "../../ScreenProps";
import { ScheduleForm, type NewRule } from "./ScheduleForm";
import { ScheduleRow } from "./ScheduleRow";

// Rules that start focus sessions by themselves. Every command's refusal,
// of the list's switches and buttons too, shows in the one error line at
// the end; the list keeps the state from before, which is still the truth.
export function SchedulePage({ state, setState }: ScreenProps) {
  const t = useText();
  const { schedules, profiles } = state.settings;
  // The profile the drop-down shows first, so what is sent is what is seen.
  const firstProfile = activeProfileOf(state)?.id ?? state.settings.activeProfile;

  const { error, run } = useCommand(setState);
  const add = (rule: NewRule) =>
    run(() => api.addSchedule(rule.name, rule.days, rule.start, rule.end, rule.profileId));

  return (
    <section class="page">
      <PageHeader title={t("calendar.title")} subtitle={t("calendar.sub")} />
      {schedules.length === 0 ? (
        <p class="muted">{t("calendar.none")}</p>
      ) : (
        <ul class="list">
          {schedules.map((rule) => (
            <ScheduleRow
              key={rule.id}
              rule={rule}
              profiles={profiles}
              onEnabled={(enabled) => run(() => api.setScheduleEnabled(rule.id, enabled))}
              onRemove={() => run(() => api.removeSchedule(rule.id))}
            />
          ))}
        </ul>
      )}
      <section class="stack">
        <h2>{t("calendar.new")}</h2>
        <ScheduleForm profiles={profiles} activeProfile={firstProfile} onAdd={add} />
        <ErrorLine text={error} />
      </section>
    </section>
  );
}
