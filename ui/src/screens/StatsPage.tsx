import { PageHeader } from "../components";
import { useText } from "../i18n";

export function StatsPage(_props: { language: string }) {
  const t = useText();
  return (
    <section class="page">
      <PageHeader title={t("stats.title")} />
    </section>
  );
}
