import { useState } from "preact/hooks";
import { profileLabel } from "../../components";
import { dataKey, useText } from "../../i18n";
import type { Profile } from "../../state";
import { PlusIcon } from "../../icons/actionIcons";
import { isOvernight, toggleDay } from "./scheduleText";

export interface NewRule {
  name: string;
  days: number[];
  start: string;
  end: string;
  profileId: string;
}

interface Props {
  profiles: Profile[];
  activeProfile: string;
  onAdd: (rule: NewRule) => void;
}

const WEEK = [0, 1, 2, 3, 4, 5, 6];

// The new-rule form. It checks nothing (the native side does) and keeps its
// values after an add, ready for the next rule.
export function ScheduleForm({ profiles, activeProfile, onAdd }: Props) {
  const t = useText();
  const [name, setName] = useState("");
  const [days, setDays] = useState([0, 1, 2, 3, 4]);
  const [start, setStart] = useState("09:00");
  const [end, setEnd] = useState("17:00");
  const [profileId, setProfileId] = useState(activeProfile);

  return (
    <div class="stack">
      <label class="field">
        <span>{t("calendar.name")}</span>
        <input
          class="input"
          type="text"
          placeholder={t("calendar.namePlaceholder")}
          value={name}
          onInput={(event) => setName(event.currentTarget.value)}
        />
      </label>
      <div class="field">
        <span id="calendar-days">{t("calendar.days")}</span>
        <div class="row" role="group" aria-labelledby="calendar-days">
          {WEEK.map((day) => {
            const chosen = days.includes(day);
            return (
              <button
                key={day}
                type="button"
                class={chosen ? "btn sm active" : "btn sm"}
                aria-pressed={chosen}
                onClick={() => setDays(toggleDay(days, day))}
              >
                {t(dataKey("day", day))}
              </button>
            );
          })}
        </div>
      </div>
      <div class="row wrap">
        <label class="field">
          <span>{t("calendar.from")}</span>
          <input class="input" type="time" value={start} onInput={(event) => setStart(event.currentTarget.value)} />
        </label>
        <label class="field">
          <span>{t("calendar.to")}</span>
          <input class="input" type="time" value={end} onInput={(event) => setEnd(event.currentTarget.value)} />
        </label>
        <label class="field">
          <span>{t("calendar.profile")}</span>
          <select class="input" value={profileId} onChange={(event) => setProfileId(event.currentTarget.value)}>
            {profiles.map((profile) => (
              <option key={profile.id} value={profile.id}>
                {profileLabel(profile, t)}
              </option>
            ))}
          </select>
        </label>
      </div>
      {isOvernight(start, end) ? <p class="small muted">{t("calendar.overnight")}</p> : null}
      <div>
        <button type="button" class="btn primary" onClick={() => onAdd({ name, days, start, end, profileId })}>
          <PlusIcon size={16} />
          {t("calendar.add")}
        </button>
      </div>
    </div>
  );
}
