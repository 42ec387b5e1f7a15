import type { BrowserList } from "../../state";

export type BrowserKind = "chromium" | "firefox";

// The user's choice wins; otherwise a default browser named exactly
// "Firefox" gets the Firefox steps and anything else the Chromium ones.
export function browserKindOf(chosen: BrowserKind | null, browsers: BrowserList | null): BrowserKind {
  if (chosen) return chosen;
  return browsers?.defaultName === "Firefox" ? "firefox" : "chromium";
}

export const extensionPage: Record<BrowserKind, string> = {
  chromium: "chrome://extensions",
  firefox: "about:debugging#/runtime/this-firefox",
};
