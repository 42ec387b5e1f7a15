import { useEffect, useState } from "preact/hooks";
import { useText } from "../../i18n";
import { plugins } from "../../native";
import { checkForUpdate, type UpdateCheckResult } from "../../update/updateCheck";
import { SettingRow } from "./SettingRow";

type CheckStatus = "none" | "checking" | UpdateCheckResult;

function statusLine(status: CheckStatus, t: ReturnType<typeof useText>): string {
  if (status === "none") return "";
  if (status === "checking") return t("settings.checking");
  switch (status.status) {
    case "available":
      return t("settings.updateFound", { v: status.update.version });
    case "none":
      return t("settings.upToDate");
    case "error":
      return t("settings.updateError");
  }
}

// The program's version and a check on demand. The check runs also while
// offline (it then reads as an error) and never feeds the update dialog:
// the update it finds is only reported.
export function VersionRow() {
  const t = useText();
  const [version, setVersion] = useState("");
  const [status, setStatus] = useState<CheckStatus>("none");

  useEffect(() => {
    let alive = true;
    plugins.appVersion().then(
      (text) => {
        if (alive) setVersion(String(text));
      },
      () => {},
    );
    return () => {
      alive = false;
    };
  }, []);

  const check = () => {
    setStatus("checking");
    checkForUpdate().then(setStatus);
  };

  const line = statusLine(status, t);
  return (
    <SettingRow title={`${t("settings.version")} ${version}`} notes={line ? <div class="small muted">{line}</div> : null}>
      <button type="button" class="btn sm" disabled={status === "checking"} onClick={check}>
        {t("settings.checkUpdate")}
      </button>
    </SettingRow>
  );
}
