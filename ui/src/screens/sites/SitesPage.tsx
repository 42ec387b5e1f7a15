import { api } from "../../api";
import { activeProfileOf, PageHeader } from "../../components";
import { useText } from "../../i18n";
import type { ScreenProps } from "../../ScreenProps";
import { PresetGrid } from "../apps/PresetGrid";
import { CustomSites } from "./CustomSites";
import { ExtensionSection } from "./ExtensionSection";

// The site half of the active profile's block list, after the extension's
// state: sites are blocked by the browser extension.
export function SitesPage({ state, setState }: ScreenProps) {
  const t = useText();
  const profile = activeProfileOf(state);
  return (
    <section class="page">
      <PageHeader title={t("sites.title")} subtitle={t("sites.sub")} />
      <ExtensionSection state={state} />
      <section class="stack">
        <h2>{t("sites.presets")}</h2>
        <PresetGrid
          items={state.sitePresets.map((preset) => ({ id: preset.id, name: preset.name, hint: preset.domains.join(", ") }))}
          enabled={profile?.enabledSitePresets ?? []}
          onToggle={(id, value) => api.setSitePreset(id, value).then(setState, () => {})}
        />
      </section>
      <CustomSites sites={profile?.customSites ?? []} setState={setState} />
    </section>
  );
}
