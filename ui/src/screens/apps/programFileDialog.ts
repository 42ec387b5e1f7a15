import { plugins } from "../../native";
import { platformOf } from "../../platform";

// Windows programs are ".exe" files, so there the dialog offers only those.
// Linux programs carry no extension (the native side names them the way the
// block rules compare them), so there the dialog shows every file.
export function programDialogOptions(userAgent: string) {
  if (platformOf(userAgent) === "windows") return { filters: [{ name: "Program", extensions: ["exe"] }] };
  return {};
}

export function pickProgramFile(): Promise<string | null> {
  return plugins.openFile(programDialogOptions(navigator.userAgent));
}
