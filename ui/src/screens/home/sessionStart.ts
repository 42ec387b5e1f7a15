import type { AppState } from "../../state";
import { activeProfileOf } from "../../components";

export const presetLengths = [25, 50, 90] as const;

export type LengthChoice = (typeof presetLengths)[number] | "custom";

/** The break after each pomodoro round; sent with every start, quick sessions ignore it. */
export const pomodoroBreakMin = 5;

export interface StartChoice {
  length: LengthChoice;
  /** The custom field's text as typed; empty reads as 0. */
  customText: string;
  pomodoro: boolean;
}

export interface StartArguments {
  pomodoro: boolean;
  focusMin: number;
  breakMin: number;
}

/** What the start button sends. The custom minutes go as typed: the native side checks the range. */
export function startArguments({ length, customText, pomodoro }: StartChoice): StartArguments {
  const focusMin = length === "custom" ? (customText.trim() === "" ? 0 : Number(customText)) : length;
  return { pomodoro, focusMin, breakMin: pomodoroBreakMin };
}

/** How many programs and sites the active profile blocks; a preset counts once. */
export function blockCounts(state: Pick<AppState, "settings">): { apps: number; sites: number } {
  const profile = activeProfileOf(state);
  if (!profile) return { apps: 0, sites: 0 };
  return {
    apps: profile.enabledAppPresets.length + profile.customApps.length,
    sites: profile.enabledSitePresets.length + profile.customSites.length,
  };
}
