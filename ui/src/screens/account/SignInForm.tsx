import { ErrorLine } from "../../components";
import { useText } from "../../i18n";
import { openAccountPage } from "./openAccountPage";

interface SignInFormProps {
  email: string;
  password: string;
  busy: boolean;
  error: string;
  onEmail: (text: string) => void;
  onPassword: (text: string) => void;
  onSubmit: () => void;
}

// The web view checks both fields (filled, a well-formed address) before
// the form is submitted, so a malformed address never reaches the native side.
export function SignInForm({ email, password, busy, error, onEmail, onPassword, onSubmit }: SignInFormProps) {
  const t = useText();
  const submit = (event: Event) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <form class="stack account-form" onSubmit={submit}>
      <label class="field">
        {t("account.email")}
        <input
          class="input"
          type="email"
          required
          autocomplete="email"
          value={email}
          onInput={(event) => onEmail(event.currentTarget.value)}
        />
      </label>
      <label class="field">
        {t("account.password")}
        <input
          class="input"
          type="password"
          required
          autocomplete="current-password"
          value={password}
          onInput={(event) => onPassword(event.currentTarget.value)}
        />
      </label>
      <ErrorLine text={error} />
      <div class="row">
        <button type="submit" class="btn primary" disabled={busy}>
          {t(busy ? "account.signingIn" : "account.signIn")}
        </button>
        <button type="button" class="btn ghost" onClick={() => openAccountPage("create")}>
          {t("account.create")}
        </button>
        <button type="button" class="btn ghost" onClick={() => openAccountPage("forgot")}>
          {t("account.forgot")}
        </button>
      </div>
    </form>
  );
}
