import { useText } from "../../i18n";
import type { AppState } from "../../state";
import { ExtensionInstallGuide } from "../sites/ExtensionInstallGuide";
import { CheckCircleFillIcon } from "../sites/statusIcons";

// The guide until a reload of the state brings a connected extension; then
// the browsers it is connected in.
export function ExtensionStep({ state }: { state: AppState }) {
  const t = useText();
  const connections = state.bridge.connections;
  return (
    <div class="stack">
      <h1>{t("wiz.extTitle")}</h1>
      <p class="muted">{t("wiz.extBody")}</p>
      {connections.length > 0 ? (
        <p class="status ok">
          <CheckCircleFillIcon size={20} />
          {t("sites.extOn", { names: connections.map((c) => c.browser).join(", ") })}
        </p>
      ) : (
        <ExtensionInstallGuide state={state} />
      )}
    </div>
  );
}
