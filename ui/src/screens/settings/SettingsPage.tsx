import { api } from "../../api";
import { PageHeader, useCommand } from "../../components";
import { useText } from "../../i18n";
import { AccountSection } from "../account/AccountSection";
import type { ScreenProps } from "../../ScreenProps";
import { GeneralSettings } from "./GeneralSettings";
import { ProfilesSection } from "./ProfilesSection";

// Every preference of the program. Each control sends one command and shows
// a new value only once the returned state carries it; a refusal shows in
// the page's one error line, and the control keeps the old value, which is
// still the truth.
export function SettingsPage({ state, setState }: ScreenProps) {
  const t = useText();
  const { error, run } = useCommand(setState);

  return (
    <section class="page">
      <PageHeader title={t("settings.title")} />
      <GeneralSettings state={state} run={run} />
      <div>
        <button type="button" class="btn ghost" onClick={() => run(() => api.setOnboarded(false))}>
          {t("settings.welcomeAgain")}
        </button>
      </div>
      <AccountSection />
      <ProfilesSection state={state} run={run} error={error} />
    </section>
  );
}
