import { useEffect, useState } from "preact/hooks";
import { api } from "../../api";
import { useText } from "../../i18n";
import type { AccountStatus } from "../../state";

/** Dispatched on the window whenever the account section takes a new status. */
export const ACCOUNT_CHANGED = "account:changed";

// The account chip at the foot of the sidebar: asks for the status when it
// appears and after every change the account section announces.
export function SidebarAccount({ onOpen }: { onOpen: () => void }) {
  const t = useText();
  const [status, setStatus] = useState<AccountStatus | null>(null);

  useEffect(() => {
    let alive = true;
    const load = () => {
      api.accountStatus().then(
        (answer) => {
          if (alive) setStatus(answer);
        },
        () => {},
      );
    };
    load();
    window.addEventListener(ACCOUNT_CHANGED, load);
    return () => {
      alive = false;
      window.removeEventListener(ACCOUNT_CHANGED, load);
    };
  }, []);

  if (!status) return null;
  if (status.email) {
    return (
      <button type="button" class="side-account" onClick={onOpen}>
        <span class="small muted">{t("side.account.signedIn")}</span>
        <span class="side-email">{status.name || status.email}</span>
        {status.name && <span class="side-sub small muted">{status.email}</span>}
      </button>
    );
  }
  return (
    <div class="side-account-box">
      <button type="button" class="btn side-signin" onClick={onOpen}>
        {t("side.account.signIn")}
      </button>
      <p class="small muted">{t("side.account.hint")}</p>
    </div>
  );
}
