import { useId, useState } from "preact/hooks";
import { api } from "../../api";
import { profileLabel } from "../../components";
import { useText } from "../../i18n";
import type { AppState } from "../../state";
import { PlusIcon, TrashIcon } from "../apps/actionIcons";

type Run = (command: () => Promise<AppState>) => void;

// The blocking profiles: the active one is marked, the others can be made
// active or deleted (without asking). The page's error line closes this
// section, since it is the last thing on the page.
export function ProfilesSection({ state, run, error }: { state: AppState; run: Run; error: string }) {
  const t = useText();
  const [name, setName] = useState("");
  const fieldId = useId();
  const { profiles, activeProfile } = state.settings;

  const create = (event: Event) => {
    event.preventDefault();
    // The field empties at once; a refused name shows in the error line.
    setName("");
    run(() => api.createProfile(name));
  };

  return (
    <section class="stack">
      <h2>{t("settings.profiles")}</h2>
      <p class="muted">{t("settings.profilesDesc")}</p>
      <ul class="list">
        {profiles.map((profile) => (
          <li key={profile.id}>
            <span class="row">
              <span>{profileLabel(profile, t)}</span>
              {profile.id === activeProfile ? <span class="badge">{t("settings.active")}</span> : null}
            </span>
            {profile.id === activeProfile ? null : (
              <span class="row">
                <button type="button" class="btn sm" onClick={() => run(() => api.setActiveProfile(profile.id))}>
                  {t("settings.makeActive")}
                </button>
                <button type="button" class="btn sm ghost" onClick={() => run(() => api.deleteProfile(profile.id))}>
                  <TrashIcon size={16} />
                  {t("settings.delete")}
                </button>
              </span>
            )}
          </li>
        ))}
      </ul>
      <form class="row" onSubmit={create}>
        <label class="sr-only" for={fieldId}>
          {t("settings.newProfile")}
        </label>
        <input
          id={fieldId}
          class="input grow"
          placeholder={t("settings.newProfile")}
          value={name}
          onInput={(event) => setName(event.currentTarget.value)}
        />
        <button type="submit" class="btn primary">
          <PlusIcon size={16} />
          {t("settings.addProfile")}
        </button>
      </form>
      {error ? (
        <p class="error" role="alert">
          {error}
        </p>
      ) : null}
    </section>
  );
}
