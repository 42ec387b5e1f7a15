import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../api";
import { useCommand } from "../../components";
import { useText } from "../../i18n";
import type { AccountStatus } from "../../state";
import { ACCOUNT_CHANGED } from "./SidebarAccount";
import { SignedInView } from "./SignedInView";
import { SignInForm } from "./SignInForm";

/** The section's element id, which the sidebar's account chip scrolls to. */
export const ACCOUNT_SECTION_ID = "hesap";

// The optional account: sign in and out. It asks for the status once per
// visit and draws nothing until the answer arrives; every new status it
// takes is announced, so the sidebar's chip asks again.
export function AccountSection() {
  const t = useText();
  const [status, setStatus] = useState<AccountStatus | null>(null);
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    api.accountStatus().then(
      (answer) => {
        if (alive.current) setStatus(answer);
      },
      () => {},
    );
    return () => {
      alive.current = false;
    };
  }, []);

  // The chip outlives the section: a sign-in answered after the user left
  // the settings must still reach it.
  const take = (answer: AccountStatus) => {
    if (alive.current) setStatus(answer);
    window.dispatchEvent(new Event(ACCOUNT_CHANGED));
  };

  const { error, busy, run } = useCommand(take);

  const signIn = () => {
    if (busy) return;
    void run(
      () => api.accountSignIn(email, password),
      (answer) => {
        take(answer);
        if (alive.current) setPassword("");
      },
    );
  };

  const signOut = () => {
    api.accountSignOut().then(take, () => {});
  };

  if (!status) return null;
  return (
    <section id={ACCOUNT_SECTION_ID} class="stack">
      <h2>{t("account.title")}</h2>
      <p class="muted">{t("account.desc")}</p>
      {!status.enabled ? (
        <p class="muted">{t("account.soon")}</p>
      ) : status.email ? (
        <SignedInView status={status} email={status.email} onSignOut={signOut} />
      ) : (
        <SignInForm
          email={email}
          password={password}
          busy={busy}
          error={error}
          onEmail={setEmail}
          onPassword={setPassword}
          onSubmit={signIn}
        />
      )}
    </section>
  );
}
