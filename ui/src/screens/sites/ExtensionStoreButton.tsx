import { EXTENSION_STORE_URL } from "../../addresses";
import { useText } from "../../i18n";
import { PuzzlePieceFillIcon } from "../../icons";
import { plugins } from "../../native";

// Opens the extension's store listing in the system's browser; a failed
// open shows nothing.
export function ExtensionStoreButton({ variant }: { variant: "side" | "page" | string }) {
  const t = useText();
  const open = () => {
    plugins.openUrl(EXTENSION_STORE_URL).catch(() => {});
  };
  return (
    <button type="button" class={variant === "side" ? "side-ext" : "btn primary"} onClick={open}>
      <PuzzlePieceFillIcon size={18} />
      {t("ext.store")}
    </button>
  );
}
