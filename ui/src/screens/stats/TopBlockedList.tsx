import { useText } from "../../i18n";
import type { TopBlockedEntry } from "../../state";

// The most attempted programs and sites; one name may be both.
export function TopBlockedList({ entries }: { entries: TopBlockedEntry[] }) {
  const t = useText();
  if (entries.length === 0) return <p class="muted">{t("stats.noneBlocked")}</p>;
  return (
    <ul class="list">
      {entries.map((entry) => (
        <li key={entry.kind + entry.name}>
          <span>
            {entry.name} <span class="small muted">{t(entry.kind === "site" ? "stats.kindSite" : "stats.kindApp")}</span>
          </span>
          <strong>{t("stats.times", { n: entry.count })}</strong>
        </li>
      ))}
    </ul>
  );
}
