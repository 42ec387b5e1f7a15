import type { AppEntry, CustomApp } from "../../state";

// The picker searches names only, as a plain case-blind substring, and keeps
// the order the native side gave.
export function filterEntries(entries: AppEntry[], filter: string): AppEntry[] {
  const needle = filter.toLowerCase();
  if (!needle) return entries;
  return entries.filter((entry) => entry.name.toLowerCase().includes(needle));
}

// A program counts as added when the active profile already blocks its
// executable name, in any letter case, whatever its path.
export function isAdded(entry: AppEntry, customApps: CustomApp[]): boolean {
  const exe = entry.exe.toLowerCase();
  return customApps.some((app) => app.exe.toLowerCase() === exe);
}
