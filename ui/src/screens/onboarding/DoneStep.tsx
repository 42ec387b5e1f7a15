import { ToggleSwitch } from "../../components";
import { useText } from "../../i18n";
import { PlayFillIcon } from "./wizardIcons";

interface DoneStepProps {
  companionEnabled: boolean;
  onCompanion: (enabled: boolean) => void;
  onFinish: (startSession: boolean) => void;
}

export function DoneStep({ companionEnabled, onCompanion, onFinish }: DoneStepProps) {
  const t = useText();
  return (
    <div class="stack">
      <h1>{t("wiz.doneTitle")}</h1>
      <p class="muted">{t("wiz.doneBody")}</p>
      <div class="setting">
        <div>
          <div class="setting-title">{t("settings.companion")}</div>
          <div class="small muted">{t("wiz.companionAsk")}</div>
        </div>
        <ToggleSwitch checked={companionEnabled} label={t("settings.companion")} onChange={onCompanion} />
      </div>
      <div class="row">
        <button type="button" class="btn primary lg" onClick={() => onFinish(true)}>
          <PlayFillIcon size={20} />
          {t("wiz.firstSession")}
        </button>
        <button type="button" class="btn lg" onClick={() => onFinish(false)}>
          {t("wiz.openApp")}
        </button>
      </div>
    </div>
  );
}
