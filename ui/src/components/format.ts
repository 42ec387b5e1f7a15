import type { Translate } from "../i18n";

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** Countdown text MM:SS; the minutes keep counting past 60 (90 minutes read 90:00). */
export function formatClock(milliseconds: number): string {
  const seconds = Math.max(0, Math.ceil(milliseconds / 1000));
  return `${twoDigits(Math.floor(seconds / 60))}:${twoDigits(seconds % 60)}`;
}

/** Duration in whole minutes, with hours from the first full hour on. */
export function formatDuration(milliseconds: number, translate: Translate): string {
  const totalMinutes = Math.round(milliseconds / 60_000);
  const hours = Math.floor(totalMinutes / 60);
  if (hours >= 1) return translate("stats.hm", { h: hours, m: totalMinutes - hours * 60 });
  return translate("stats.m", { m: totalMinutes });
}
