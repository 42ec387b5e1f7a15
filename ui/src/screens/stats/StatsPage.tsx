import { formatDuration, PageHeader } from "../../components";
import { type TextKey, useText } from "../../i18n";
import { DailyBars } from "./DailyBars";
import { TopBlockedList } from "./TopBlockedList";
import { useStats } from "./useStats";

// Focus time and blocks of the recent days. Reads its own statistics view
// rather than the application state, and changes nothing.
export function StatsPage({ language }: { language: string }) {
  const t = useText();
  const view = useStats();
  if (!view) return <section class="page" />;

  const metrics: [TextKey, string][] = [
    ["stats.today", formatDuration(view.todayFocusMs, t)],
    ["stats.week", formatDuration(view.weekFocusMs, t)],
    ["stats.sessions", String(view.sessionsTotal)],
    ["stats.blocksToday", String(view.blocksToday)],
  ];
  return (
    <section class="page">
      <PageHeader title={t("stats.title")} />
      <div class="metrics">
        {metrics.map(([key, value]) => (
          <div key={key} class="metric">
            <span class="small muted">{t(key)}</span>
            <strong>{value}</strong>
          </div>
        ))}
      </div>
      <section class="stack">
        <h2>{t("stats.daily")}</h2>
        <DailyBars days={view.days} language={language} />
      </section>
      <section class="stack">
        <h2>{t("stats.top")}</h2>
        <TopBlockedList entries={view.topBlocked} />
      </section>
    </section>
  );
}
