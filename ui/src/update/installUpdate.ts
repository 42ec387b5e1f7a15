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

// Downloads the package and checks its signature; nothing is installed yet.
const download: InstallStep = {
  name: "download",
  run: (update, onProgress) => {
    let tally = emptyTally;
    return update.download((event) => {
      tally = tallyAfter(tally, event);
      // With an unknown length the bar stays where it started.
      if (tally.total > 0) onProgress(fractionOf(tally));
    });
  },
  errorOf: () => ({ kind: "failed" }),
};

// Refuses while a focus session runs, also one that a schedule started
// during the download; otherwise marks a clean exit in the session marker,
// so the guardian lets the program end for its new version.
const sessionCheck: InstallStep = {
  name: "prepare_update",
  run: async () => {
    await api.prepareUpdate();
  },
  errorOf: (reason) => ({ kind: "refused", text: errorText(reason) }),
};

const install: InstallStep = {
  name: "install",
  run: (update) => update.install(),
  errorOf: () => ({ kind: "failed" }),
};

// The session check sits between the verified download and the install, so
// a session that starts during a long download is never cut off.
const installSteps: readonly InstallStep[] = [download, sessionCheck, install];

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
