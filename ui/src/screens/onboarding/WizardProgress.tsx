import { useText } from "../../i18n";

/** The numbered steps as marks; every mark up to the current step is done. */
export function WizardProgress({ step, total }: { step: number; total: number }) {
  const t = useText();
  return (
    <div class="wiz-progress" aria-label={t("wiz.progress", { n: step, total })}>
      {Array.from({ length: total }, (_, index) => (
        <span key={index} class={index < step ? "done" : undefined} />
      ))}
    </div>
  );
}
