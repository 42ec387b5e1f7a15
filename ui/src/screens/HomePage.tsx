import { PageHeader } from "../components";
import { useText } from "../i18n";
import type { ScreenProps } from "./ScreenProps";

export function HomePage(_props: ScreenProps) {
  const t = useText();
  return (
    <section class="page">
      <PageHeader title={t("home.title")} />
    </section>
  );
}
