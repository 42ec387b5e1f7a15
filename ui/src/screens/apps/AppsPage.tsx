import { api } from "../../api";
import { activeProfileOf, ErrorLine, PageHeader, useCommand } from "../../components";
import { type TextKey, useText } from "../../i18n";
import type { AppEntry } from "../../state";
import type { ScreenProps } from "../../ScreenProps";
import { CustomAppList } from "./CustomAppList";
import { PresetGrid } from "./PresetGrid";
import { pickProgramFile } from "./programFileDialog";
import { ProgramPickerPanel } from "./ProgramPickerPanel";
import { useProgramPicker, type PickerSource } from "./useProgramPicker";

// The program half of the active profile's block list. Every change goes
// through a command whose answer replaces the root's state; the native side
// decides what it accepts.
export function AppsPage({ state, setState }: ScreenProps) {
  const t = useText();
  const picker = useProgramPicker();
  const { error, run } = useCommand(setState);
  const profile = activeProfileOf(state);
  const customApps = profile?.customApps ?? [];

  const addEntry = (entry: AppEntry) => run(() => api.addCustomApp(entry.name, entry.exe, entry.path));
  const addFromFile = () =>
    run(pickProgramFile, (path) => {
      if (path) void run(() => api.addCustomAppFromPath(path));
    });
  const sourceButton = (source: PickerSource, key: TextKey) => (
    <button type="button" class={picker.source === source ? "btn active" : "btn"} onClick={() => picker.choose(source)}>
      {t(key)}
    </button>
  );

  return (
    <section class="page">
      <PageHeader title={t("apps.title")} subtitle={t("apps.sub")} />
      <section class="stack">
        <h2>{t("apps.presets")}</h2>
        <PresetGrid
          items={state.appPresets.map((preset) => ({
            id: preset.id,
            name: preset.name,
            hint: t("apps.processes", { n: preset.processes.length }),
          }))}
          enabled={profile?.enabledAppPresets ?? []}
          onToggle={(id, value) => api.setAppPreset(id, value).then(setState, () => {})}
        />
      </section>
      <section class="stack">
        <h2>{t("apps.mine")}</h2>
        <CustomAppList apps={customApps} setState={setState} />
      </section>
      <section class="stack">
        <h2>{t("apps.add")}</h2>
        <div class="row">
          {sourceButton("running", "apps.fromRunning")}
          {sourceButton("installed", "apps.fromInstalled")}
          <button type="button" class="btn" onClick={addFromFile}>
            {t("apps.fromFile")}
          </button>
        </div>
        <ErrorLine text={error} />
        {picker.source ? <ProgramPickerPanel picker={picker} customApps={customApps} onAdd={addEntry} /> : null}
      </section>
    </section>
  );
}
