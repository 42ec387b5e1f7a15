import { api } from "../../api";
import { useText } from "../../i18n";
import type { CustomApp, SetState } from "../../state";
import { TrashIcon } from "../../icons/actionIcons";
import { ProgramRow } from "./ProgramRow";

// The programs the user added to the active profile, in stored order. A
// refused removal shows nothing: the row stays, which is still the truth.
export function CustomAppList({ apps, setState }: { apps: CustomApp[]; setState: SetState }) {
  const t = useText();
  if (apps.length === 0) return <p class="muted">{t("apps.none")}</p>;
  return (
    <ul class="list">
      {apps.map((app) => (
        <ProgramRow key={app.id} name={app.name} exe={app.exe} path={app.path}>
          <button type="button" class="btn sm ghost" onClick={() => api.removeCustomApp(app.id).then(setState, () => {})}>
            <TrashIcon size={16} />
            {t("apps.remove")}
          </button>
        </ProgramRow>
      ))}
    </ul>
  );
}
