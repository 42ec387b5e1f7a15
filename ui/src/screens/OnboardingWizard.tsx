import { useState } from "preact/hooks";
import { api, errorText } from "../api";
import { useText } from "../i18n";
import { Logo } from "../Logo";
import type { ScreenProps } from "./ScreenProps";

// The first-run screen: the brand and the way into the application.
export function OnboardingWizard({ setState }: ScreenProps) {
  const t = useText();
  const [error, setError] = useState("");

  const finish = () => {
    setError("");
    api.setOnboarded(true).then(setState, (reason: unknown) => setError(errorText(reason)));
  };

  return (
    <main class="wizard">
      <div class="wiz-card stack">
        <div class="wiz-brand">
          <Logo size={40} />
          <span>Vornelix</span>
        </div>
        <h1>{t("wiz.welcomeTitle")}</h1>
        {error && (
          <p class="error" role="alert">
            {error}
          </p>
        )}
        <div class="row">
          <button type="button" class="btn primary lg" onClick={finish}>
            {t("wiz.openApp")}
          </button>
        </div>
      </div>
    </main>
  );
}
