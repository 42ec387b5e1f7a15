import { useText } from "../../i18n";
import type { AppEntry, CustomApp } from "../../state";
import { PlusIcon } from "../../icons/actionIcons";
import { filterEntries, isAdded } from "./programFilter";
import { ProgramRow } from "./ProgramRow";
import type { ProgramPicker } from "./useProgramPicker";

interface Props {
  picker: ProgramPicker;
  customApps: CustomApp[];
  onAdd: (entry: AppEntry) => void;
}

// The search field over the running or installed programs, and the list.
export function ProgramPickerPanel({ picker, customApps, onAdd }: Props) {
  const t = useText();
  return (
    <div class="picker stack">
      <label class="sr-only" for="program-filter">
        {t("apps.search")}
      </label>
      <input
        id="program-filter"
        class="input"
        type="text"
        placeholder={t("apps.search")}
        value={picker.filter}
        onInput={(event) => picker.setFilter(event.currentTarget.value)}
      />
      {picker.loading ? (
        <p class="muted">{t("apps.loading")}</p>
      ) : (
        <ul class="list scroll">
          {filterEntries(picker.entries, picker.filter).map((entry) => {
            const added = isAdded(entry, customApps);
            return (
              <ProgramRow key={entry.exe + entry.path} name={entry.name} exe={entry.exe} path={entry.path}>
                <button type="button" class="btn sm" disabled={added} onClick={() => onAdd(entry)}>
                  {added ? null : <PlusIcon size={16} />}
                  {t(added ? "apps.added" : "apps.addBtn")}
                </button>
              </ProgramRow>
            );
          })}
        </ul>
      )}
    </div>
  );
}
