import { useState } from "preact/hooks";
import { api } from "../../api";
import { activeProfileOf, AddForm, ErrorLine, profileLabel } from "../../components";
import { useText } from "../../i18n";
import type { AppState } from "../../state";
import { TrashIcon } from "../../icons/actionIcons";

type Run = (command: () => Promise<AppState>) => void;

// The blocking profiles: the active one is marked, the others can be made
// active or deleted (without asking). The page's error line closes this
// section, since it is the last thing on the page.
export function ProfilesSection({ state, run, error }: { state: AppState; run: Run; error: string }) {
  const t = useText();
  const [name, setName] = useState("");
  const { profiles } = state.settings;
  // A stored id that names no profile falls back as on every other screen.
  const activeId = activeProfileOf(state)?.id;

  const create = () => {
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
              {profile.id === activeId ? <span class="badge">{t("settings.active")}</span> : null}
            </span>
            {profile.id === activeId ? null : (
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
      <AddForm
        label={t("settings.newProfile")}
        placeholder={t("settings.newProfile")}
        value={name}
        onInput={setName}
        onSubmit={create}
        button={t("settings.addProfile")}
        primary
      />
      <ErrorLine text={error} />
    </section>
  );
}
