import { formatDuration } from "../../components";
import { useText } from "../../i18n";
import type { DayStat } from "../../state";
import { barPercent, weekdayLabel } from "./weekdayLabel";

// Seven days, oldest first: the busiest fills the chart.
export function DailyBars({ days, language }: { days: DayStat[]; language: string }) {
  const t = useText();
  const top = Math.max(1, ...days.map((day) => day.focusMs));
  return (
    <div class="bars">
      {days.map((day) => (
        <div key={day.date} class="bar" title={formatDuration(day.focusMs, t)}>
          <div class="fill" style={{ height: `${barPercent(day.focusMs, top)}%` }} />
          <span class="small muted">{weekdayLabel(day.date, language)}</span>
        </div>
      ))}
    </div>
  );
}
