// Installing a found update: a list of steps run in order, the first failure
// ending the installation. Each failure says whether the native side refused
// (its text is shown as it came) or something failed underway (the dialog's
// own failure text is shown).
import { api, errorText } from "../api";
import { emptyTally, fractionOf, tallyAfter } from "./downloadProgress";
import type { AvailableUpdate } from "./updateCheck";

export type InstallError = { kind: "refused"; text: string } | { kind: "failed" };

export type InstallOutcome = { ok: true } | { ok: false; error: InstallError };

interface InstallStep {
  name: string;
  run(update: AvailableUpdate, onProgress: (fraction: number) => void): Promise<void>;
  errorOf(reason: unknown): InstallError;
}

// Refuses while a focus session runs; otherwise marks a clean exit in the
// session marker, so the guardian lets the installer close the program.
const sessionCheck: InstallStep = {
  name: "prepare_update",
  run: async () => {
    await api.prepareUpdate();
  },
  errorOf: (reason) => ({ kind: "refused", text: errorText(reason) }),
};

const downloadAndInstall: InstallStep = {
  name: "download and install",
  run: (update, onProgress) => {
    let tally = emptyTally;
    return update.downloadAndInstall((event) => {
      tally = tallyAfter(tally, event);
      // With an unknown length the bar stays where it started.
      if (tally.total > 0) onProgress(fractionOf(tally));
    });
  },
  errorOf: () => ({ kind: "failed" }),
};

// The session check comes first only because the updater downloads and
// installs in one call. A session that a schedule starts during a long
// download would still be cut off by the installer; once the updater can
// download and verify on its own, the check belongs between the download and
// the install, here and nowhere else.
const installSteps: readonly InstallStep[] = [sessionCheck, downloadAndInstall];

/**
 * Runs the installation. On success the installer closes the program, so
 * the caller has nothing more to do; a failure is logged and returned.
 */
export async function installUpdate(update: AvailableUpdate, onProgress: (fraction: number) => void): Promise<InstallOutcome> {
  for (const step of installSteps) {
    try {
      await step.run(update, onProgress);
    } catch (reason) {
      console.error(`update ${update.version}: ${step.name} failed:`, reason);
      return { ok: false, error: step.errorOf(reason) };
    }
  }
  return { ok: true };
}
