// One question to the updater: is there a newer version in the feed? The
// answer is available (with the update to install), none, or error for any
// failure (no network, an unreachable or unreadable feed).
import { listen, plugins } from "../native";
import type { DownloadEvent } from "./downloadProgress";

/** The event the updater reports its download on, once per chunk. */
export const UPDATE_DOWNLOAD_EVENT = "update-download";

export interface AvailableUpdate {
  version: string;
  currentVersion: string;
  date: string | null;
  /** Release notes, plain text; may be empty. */
  body: string;
  /** Downloads the package and checks its signature; nothing is installed yet. */
  download(onEvent: (event: DownloadEvent) => void): Promise<void>;
  /** Installs the downloaded package; the program then starts its new version. */
  install(): Promise<void>;
}

export type UpdateCheckResult =
  | { status: "available"; update: AvailableUpdate }
  | { status: "none" }
  | { status: "error"; reason: unknown };

const textOr = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);

const downloadOf = (version: string) => async (onEvent: (event: DownloadEvent) => void): Promise<void> => {
  const unlisten = await listen(UPDATE_DOWNLOAD_EVENT, onEvent);
  try {
    await plugins.updaterDownload(version);
  } finally {
    unlisten();
  }
};

async function install(): Promise<void> {
  await plugins.updaterInstall();
}

/** Reads the updater's answer: nothing is none, a record with a version is an update. */
export function updateFromAnswer(answer: unknown): UpdateCheckResult {
  if (answer === null || answer === undefined) return { status: "none" };
  const record = answer as Record<string, unknown>;
  if (typeof answer !== "object" || typeof record.version !== "string" || record.version === "")
    return { status: "error", reason: `unreadable update answer: ${JSON.stringify(answer)}` };
  return {
    status: "available",
    update: {
      version: record.version,
      currentVersion: textOr(record.currentVersion, ""),
      date: typeof record.date === "string" ? record.date : null,
      body: textOr(record.body, ""),
      download: downloadOf(record.version),
      install,
    },
  };
}

export async function checkForUpdate(): Promise<UpdateCheckResult> {
  try {
    return updateFromAnswer(await plugins.updaterCheck());
  } catch (reason) {
    return { status: "error", reason };
  }
}
