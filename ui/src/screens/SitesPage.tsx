import { PageHeader } from "../components";
import { useText } from "../i18n";
import type { ScreenProps } from "./ScreenProps";

export function SitesPage(_props: ScreenProps) {
  const t = useText();
  return (
    <section class="page">
      <PageHeader title={t("sites.title")} />
    </section>
  );
}
