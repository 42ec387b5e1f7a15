import { PageHeader } from "../components";
import { useText } from "../i18n";
import type { ScreenProps } from "./ScreenProps";

export function DinoPage(_props: ScreenProps) {
  const t = useText();
  return (
    <section class="page">
      <PageHeader title={t("dinoPage.title")} />
    </section>
  );
}
