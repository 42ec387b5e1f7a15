// Days are 0 = Monday .. 6 = Sunday, kept ascending.
export function toggleDay(days: number[], day: number): number[] {
  if (days.includes(day)) return days.filter((d) => d !== day);
  return [...days, day].sort((a, b) => a - b);
}

// "HH:MM" texts compare as text. The form warns only when the end is
// strictly before the start; the list marks an end at or before the start,
// which covers rules with equal times written by hand into the settings file.
export const isOvernight = (start: string, end: string) => end < start;
export const endsNextDay = (start: string, end: string) => end <= start;
