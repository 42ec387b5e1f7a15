// The short weekday name of a local calendar date ("YYYY-MM-DD") in the
// page's language. The date is built from its parts at local noon: parsing
// the text would give midnight UTC, a day early west of Greenwich.
export function weekdayLabel(date: string, language: string): string {
  const [year, month, day] = date.split("-").map(Number);
  if (!year || !month || !day) return "";
  const noon = new Date(year, month - 1, day, 12, 0, 0);
  try {
    return noon.toLocaleDateString(language, { weekday: "short" });
  } catch {
    // Not a language tag the platform knows: the texts fall back to Turkish too.
    return noon.toLocaleDateString("tr", { weekday: "short" });
  }
}

// Height of a day's bar in percent of the chart: the busiest day fills it,
// a day without focus keeps a 2 percent stub.
export function barPercent(focusMs: number, topMs: number): number {
  return Math.max(2, (focusMs / Math.max(1, topMs)) * 100);
}
