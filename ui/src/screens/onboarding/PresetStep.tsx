import { type TextKey, useText } from "../../i18n";
import { PresetGrid } from "../apps/PresetGrid";

interface PresetStepProps {
  titleKey: TextKey;
  bodyKey: TextKey;
  presets: { id: string; name: string }[];
  enabled: string[];
  onToggle: (id: string, value: boolean) => void;
}

/** The built-in program or site presets, switched on and off for the active profile. */
export function PresetStep({ titleKey, bodyKey, presets, enabled, onToggle }: PresetStepProps) {
  const t = useText();
  return (
    <div class="stack">
      <h1>{t(titleKey)}</h1>
      <p class="muted">{t(bodyKey)}</p>
      <PresetGrid items={presets.map(({ id, name }) => ({ id, name }))} enabled={enabled} onToggle={onToggle} />
    </div>
  );
}
