import { useEffect, useState } from "preact/hooks";
import { api } from "../../api";
import { SegmentedControl } from "../../components";
import { useText } from "../../i18n";
import type { AppState, BrowserList } from "../../state";
import { browserKindOf, extensionPage, type BrowserKind } from "./browserKind";
import { CopyButton } from "./CopyButton";
import { useCopyFeedback } from "./useCopyFeedback";

// Step-by-step loading of the unpacked extension, for Chromium-based
// browsers or Firefox. It asks for the browsers once, when it is created.
export function ExtensionInstallGuide({ state }: { state: AppState }) {
  const t = useText();
  const [browsers, setBrowsers] = useState<BrowserList | null>(null);
  const [chosen, setChosen] = useState<BrowserKind | null>(null);
  const { copied, error, copy } = useCopyFeedback();

  useEffect(() => {
    let alive = true;
    api.getBrowsers().then(
      (list) => {
        if (alive) setBrowsers(list);
      },
      () => {},
    );
    return () => {
      alive = false;
    };
  }, []);

  const kind = browserKindOf(chosen, browsers);
  const address = extensionPage[kind];
  const folder = kind === "firefox" ? state.bridge.firefoxExtensionDir : state.bridge.extensionDir;
  const installed = browsers?.installed ?? [];
  const copyRow = (text: string, label: string, codeClass?: string) => (
    <div class="row">
      <code class={codeClass}>{text}</code>
      <CopyButton text={text} label={label} copied={copied} onCopy={copy} />
    </div>
  );

  return (
    <div class="guide stack">
      {installed.length > 0 ? (
        <p class="small muted">{t("guide.browsers", { names: installed.map((b) => b.name).join(", ") })}</p>
      ) : null}
      <SegmentedControl<BrowserKind>
        label={t("guide.kind")}
        value={kind}
        options={[
          { value: "chromium", label: t("guide.kind.chromium") },
          { value: "firefox", label: t("guide.kind.firefox") },
        ]}
        onChange={setChosen}
      />
      {kind === "chromium" ? (
        <ol>
          <li>
            <p>{t("guide.step1")}</p>
            {copyRow(address, t("guide.copyAddr"))}
          </li>
          <li>
            <p>{t("guide.step2")}</p>
          </li>
          <li>
            <p>{t("guide.step3")}</p>
            {copyRow(folder, t("guide.copyPath"), "path")}
          </li>
          <li>
            <p>{t("guide.step4")}</p>
          </li>
        </ol>
      ) : (
        <>
          <ol>
            <li>
              <p>{t("guide.ff.step1")}</p>
              {copyRow(address, t("guide.ff.copyAddr"))}
            </li>
            <li>
              <p>{t("guide.ff.step2")}</p>
              {copyRow(folder, t("guide.copyPath"), "path")}
            </li>
            <li>
              <p>{t("guide.ff.step3")}</p>
            </li>
          </ol>
          <p class="small muted">{t("guide.ff.note")}</p>
        </>
      )}
      {error ? <p class="error">{error}</p> : null}
    </div>
  );
}
