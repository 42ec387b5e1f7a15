import { PageHeader } from "../components";
import { useText } from "../i18n";
import type { ScreenProps } from "./ScreenProps";

export function SettingsPage(_props: ScreenProps) {
  const t = useText();
  return (
    <section class="page">
      <PageHeader title={t("settings.title")} />
    </section>
  );
}
