import { accountPages } from "../../addresses";
import { plugins } from "../../native";

/** Opens one of the web site's account pages in the system's browser; a failure shows nothing. */
export function openAccountPage(page: keyof typeof accountPages): void {
  plugins.openUrl(accountPages[page]).catch(() => {});
}
