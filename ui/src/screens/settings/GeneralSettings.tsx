import { api } from "../../api";
import { SegmentedControl, ToggleSwitch } from "../../components";
import { type TextKey, useText } from "../../i18n";
import type { AppState } from "../../state";
import { SettingRow } from "./SettingRow";
import { VersionRow } from "./VersionRow";

type Run = (command: () => Promise<AppState>) => void;

// The language names read the same in both languages.
const languages = [
  { value: "tr", label: "Türkçe" },
  { value: "en", label: "English" },
] as const;

// Each control shows the stored value and asks for the new one; it changes
// only when the returned state says so.
export function GeneralSettings({ state, run }: { state: AppState; run: Run }) {
  const t = useText();
  const settings = state.settings;
  const themes = [
    { value: "system", label: t("theme.system") },
    { value: "dark", label: t("theme.dark") },
    { value: "light", label: t("theme.light") },
  ];
  const companionTimes = [
    { value: "background", label: t("settings.companionBackground") },
    { value: "always", label: t("settings.companionAlways") },
  ];

  const toggle = (key: TextKey, checked: boolean, command: (value: boolean) => Promise<AppState>) => (
    <ToggleSwitch checked={checked} label={t(key)} onChange={(value) => run(() => command(value))} />
  );

  return (
    <section class="stack">
      <h2>{t("settings.general")}</h2>
      <div>
        <SettingRow title={t("settings.language")}>
          <SegmentedControl<string>
            label={t("settings.language")}
            value={settings.language}
            options={languages}
            onChange={(value) => run(() => api.setLanguage(value))}
          />
        </SettingRow>
        <SettingRow title={t("settings.theme")}>
          <SegmentedControl<string>
            label={t("settings.theme")}
            value={settings.theme}
            options={themes}
            onChange={(value) => run(() => api.setTheme(value))}
          />
        </SettingRow>
        <SettingRow title={t("settings.startup")} description={t("settings.startupDesc")}>
          {toggle("settings.startup", settings.launchAtStartup, api.setLaunchAtStartup)}
        </SettingRow>
        <SettingRow title={t("settings.notifications")} description={t("settings.notificationsDesc")}>
          {toggle("settings.notifications", settings.notifications, api.setNotifications)}
        </SettingRow>
        <SettingRow title={t("settings.companion")} description={t("settings.companionDesc")}>
          {toggle("settings.companion", settings.companionEnabled, (value) => api.setCompanion(value, settings.companionWhen))}
        </SettingRow>
        {settings.companionEnabled ? (
          <SettingRow title={t("settings.companionWhen")}>
            <SegmentedControl<string>
              label={t("settings.companionWhen")}
              value={settings.companionWhen}
              options={companionTimes}
              onChange={(value) => run(() => api.setCompanion(true, value))}
            />
          </SettingRow>
        ) : null}
        <SettingRow title={t("settings.strict")} description={t("settings.strictDesc")}>
          {toggle("settings.strict", settings.strictMode, api.setStrictMode)}
        </SettingRow>
        <SettingRow
          title={t("settings.hosts")}
          description={t("settings.hostsDesc")}
          notes={state.hostsActive ? <div class="small ok-text">{t("settings.hostsActive")}</div> : null}
        >
          {toggle("settings.hosts", settings.hostsMode, api.setHostsMode)}
        </SettingRow>
        <VersionRow />
      </div>
    </section>
  );
}
