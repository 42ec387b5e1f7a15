import { describe, expect, it } from "vitest";
import { makeTranslator } from "../i18n";
import type { Profile } from "../state";
import { activeProfileOf, profileLabel } from "./profiles";

const profile = (id: string, name: string): Profile => ({
  id,
  name,
  enabledAppPresets: [],
  customApps: [],
  enabledSitePresets: [],
  customSites: [],
});

const stateWith = (profiles: Profile[], activeProfile: string) => ({ settings: { profiles, activeProfile } });

describe("activeProfileOf", () => {
  const work = profile("default", "Genel");
  const study = profile("p2", "Ders");
  const games = profile("p3", "Oyun");

  it.each([
    ["the profile it names", [work, study, games], "p2", study],
    ["the last profile when it is named", [work, study, games], "p3", games],
    ["the first profile when none has the id", [study, work], "gone", study],
    ["the first profile for an empty id", [study, work], "", study],
    ["ids compared exactly", [study, work], "P2", study],
    ["nothing for an empty list", [], "default", undefined],
  ])("gives %s", (_, profiles, active, expected) => {
    expect(activeProfileOf(stateWith(profiles, active))).toBe(expected);
  });
});

describe("profileLabel", () => {
  const turkish = makeTranslator("tr");
  const english = makeTranslator("en");

  it.each([
    ["built-in profile", profile("default", "Genel"), "Genel", "General"],
    ["built-in profile renamed", profile("default", "İş"), "İş", "İş"],
    ["built-in profile renamed in other case", profile("default", "genel"), "genel", "genel"],
    ["another profile named Genel", profile("p2", "Genel"), "Genel", "Genel"],
    ["another profile", profile("p2", "Ders"), "Ders", "Ders"],
    ["no profile", undefined, "", ""],
    ["null profile", null, "", ""],
  ])("%s", (_, subject, turkishText, englishText) => {
    expect(profileLabel(subject, turkish)).toBe(turkishText);
    expect(profileLabel(subject, english)).toBe(englishText);
  });
});
