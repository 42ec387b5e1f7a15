import { useState } from "preact/hooks";
import { useText } from "../../i18n";
import type { AppState } from "../../state";
import { ExtensionStoreButton } from "./ExtensionStoreButton";
import { ExtensionInstallGuide } from "./ExtensionInstallGuide";
import { CheckCircleFillIcon, WarningCircleFillIcon } from "./statusIcons";

// Whether an extension is connected, and while none is, the ways to get one.
// The guide flag outlives a connection, so the guide comes back (created
// afresh) when the last extension goes away.
export function ExtensionSection({ state }: { state: AppState }) {
  const t = useText();
  const [guideOpen, setGuideOpen] = useState(false);
  const connections = state.bridge.connections;

  return (
    <section class="stack">
      <h2>{t("sites.ext")}</h2>
      {connections.length > 0 ? (
        <p class="status ok">
          <CheckCircleFillIcon size={20} />
          {t("sites.extOn", { names: connections.map((c) => c.browser).join(", ") })}
        </p>
      ) : (
        <>
          <p class="status bad">
            <WarningCircleFillIcon size={20} />
            {t("sites.extOff")}
          </p>
          <div class="row">
            <ExtensionStoreButton variant="page" />
            <button type="button" class="btn ghost" aria-expanded={guideOpen} onClick={() => setGuideOpen(!guideOpen)}>
              {t(guideOpen ? "sites.hide" : "sites.manual")}
            </button>
          </div>
          {guideOpen ? <ExtensionInstallGuide state={state} /> : null}
        </>
      )}
    </section>
  );
}
