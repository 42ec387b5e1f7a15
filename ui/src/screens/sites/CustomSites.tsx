import { useState } from "preact/hooks";
import { api } from "../../api";
import { useText } from "../../i18n";
import type { SetState } from "../../state";
import { AddForm, ErrorLine, useCommand } from "../../components";
import { TrashIcon } from "../../icons/actionIcons";

// The domains the user added. The text goes to the native side exactly as
// typed; it trims, reduces to a bare domain, and refuses what gives none.
export function CustomSites({ sites, setState }: { sites: string[]; setState: SetState }) {
  const t = useText();
  const [text, setText] = useState("");
  const { error, run } = useCommand(setState);

  const submit = () =>
    run(
      () => api.addCustomSite(text),
      (next) => {
        setState(next);
        setText("");
      },
    );

  return (
    <section class="stack">
      <h2>{t("sites.mine")}</h2>
      <AddForm
        id="custom-site"
        label={t("sites.mine")}
        placeholder={t("sites.placeholder")}
        value={text}
        onInput={setText}
        onSubmit={submit}
        button={t("sites.add")}
      />
      <ErrorLine text={error} />
      {sites.length === 0 ? (
        <p class="muted">{t("sites.none")}</p>
      ) : (
        <ul class="list">
          {sites.map((domain) => (
            <li key={domain}>
              <span class="mono">{domain}</span>
              <button type="button" class="btn sm ghost" onClick={() => api.removeCustomSite(domain).then(setState, () => {})}>
                <TrashIcon size={16} />
                {t("sites.remove")}
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
