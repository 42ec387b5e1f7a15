import { SegmentedControl } from "../../components";
import { useText } from "../../i18n";
import { WelcomeMascot } from "./WelcomeMascot";

const languages = [
  { value: "tr", label: "Türkçe" },
  { value: "en", label: "English" },
] as const;

export function WelcomeStep({ language, onLanguage }: { language: string; onLanguage: (language: string) => void }) {
  const t = useText();
  return (
    <div class="wiz-welcome">
      <div class="stack">
        <h1>{t("wiz.welcomeTitle")}</h1>
        <p class="muted">{t("wiz.welcomeBody")}</p>
        <SegmentedControl<string> label={t("settings.language")} value={language} options={languages} onChange={onLanguage} />
      </div>
      <WelcomeMascot />
    </div>
  );
}
