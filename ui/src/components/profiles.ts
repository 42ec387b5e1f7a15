import type { Translate } from "../i18n";
import type { Profile, Settings } from "../state";

/** The profile in force: the one named by `activeProfile`, else the first. */
export function activeProfileOf(state: { settings: Pick<Settings, "profiles" | "activeProfile"> }): Profile | undefined {
  const { profiles, activeProfile } = state.settings;
  return profiles.find((profile) => profile.id === activeProfile) ?? profiles[0];
}

// The built-in profile is stored under its Turkish name; while the user has
// not renamed it, it reads in the page's language.
const builtInId = "default";
const builtInName = "Genel";

/** A profile's display name; empty when there is no profile. */
export function profileLabel(profile: Pick<Profile, "id" | "name"> | null | undefined, translate: Translate): string {
  if (!profile) return "";
  if (profile.id === builtInId && profile.name === builtInName) return translate("profile.default");
  return profile.name;
}
