import { profileLabel, ToggleSwitch } from "../../components";
import { dataKey, useText } from "../../i18n";
import type { Profile, Schedule } from "../../state";
import { TrashIcon } from "../../icons/actionIcons";
import { endsNextDay } from "./scheduleText";

// Two spaces each side of the bar; HTML would fold plain spaces into one.
const SEPARATOR = "\u00a0 |\u00a0 ";

interface Props {
  rule: Schedule;
  profiles: Profile[];
  onEnabled: (enabled: boolean) => void;
  onRemove: () => void;
}

export function ScheduleRow({ rule, profiles, onEnabled, onRemove }: Props) {
  const t = useText();
  const days = rule.days.map((day) => t(dataKey("day", day))).join(", ");
  const times = `${rule.start} - ${rule.end}${endsNextDay(rule.start, rule.end) ? ` ${t("calendar.nextDay")}` : ""}`;
  const profile = profileLabel(
    profiles.find((p) => p.id === rule.profileId),
    t,
  );
  return (
    <li>
      <div>
        <div class="setting-title">{rule.name}</div>
        <div class="small muted">{[days, times, profile].join(SEPARATOR)}</div>
      </div>
      <div class="row">
        <ToggleSwitch checked={rule.enabled} label={rule.name} onChange={onEnabled} />
        <button type="button" class="btn sm ghost" onClick={onRemove}>
          <TrashIcon size={16} />
          {t("calendar.remove")}
        </button>
      </div>
    </li>
  );
}
