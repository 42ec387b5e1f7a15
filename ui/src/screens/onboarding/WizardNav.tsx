import { useText } from "../../i18n";
import { ArrowLeftIcon, ArrowRightIcon } from "./wizardIcons";

// Back on the left from the second step on; skip and the forward button on
// the right. Skip and forward do the same: choices are already stored.
export function WizardNav({ step, onBack, onNext }: { step: number; onBack: () => void; onNext: () => void }) {
  const t = useText();
  const first = step === 1;
  return (
    <div class="row between wiz-nav">
      <div>
        {first ? null : (
          <button type="button" class="btn ghost" onClick={onBack}>
            <ArrowLeftIcon size={16} />
            {t("wiz.back")}
          </button>
        )}
      </div>
      <div class="row">
        {first ? null : (
          <button type="button" class="btn ghost" onClick={onNext}>
            {t("wiz.skip")}
          </button>
        )}
        <button type="button" class="btn primary" onClick={onNext}>
          {t(first ? "wiz.start" : "wiz.next")}
          <ArrowRightIcon size={16} />
        </button>
      </div>
    </div>
  );
}
