import { useText } from "../../i18n";
import type { AccountStatus } from "../../state";
import { openAccountPage } from "./openAccountPage";

/** Who is signed in, whether the service answered and how the first sync went. */
export function SignedInView({ status, email, onSignOut }: { status: AccountStatus; email: string; onSignOut: () => void }) {
  const t = useText();
  const who = status.name ? `${status.name} (${email})` : email;
  return (
    <div class="stack">
      <p>{t("account.signedInAs", { email: who })}</p>
      {status.online ? null : <p class="small muted">{t("account.offline")}</p>}
      {status.synced === true ? <p class="small ok-text">{t("account.synced")}</p> : null}
      {status.synced === false ? <p class="small muted">{t("account.syncFailed")}</p> : null}
      <div class="row">
        <button type="button" class="btn" onClick={() => openAccountPage("panel")}>
          {t("account.panel")}
        </button>
        <button type="button" class="btn ghost" onClick={onSignOut}>
          {t("account.signOut")}
        </button>
      </div>
    </div>
  );
}
