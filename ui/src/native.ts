// The native side's script interface, given to every page of the program's
// own scheme by the web view before the page's scripts run.

import type { BlockedEventPayload, DinoEventPayload, SessionInfo } from "./state";
import type { DownloadEvent } from "./update/downloadProgress";

export type UnlistenFn = () => void;

/** The payloads of the native side's events, by the name it gives their type. */
interface PayloadTypes {
  "SessionInfo | null": SessionInfo | null;
  BlockedEventPayload: BlockedEventPayload;
  DinoEventPayload: DinoEventPayload;
  DownloadEvent: DownloadEvent;
  null: null;
}

/**
 * Every event of the native side with its payload's type, as the native side
 * names them (platform/event_names.h); the contract check compares the two.
 */
export const nativeEvents = {
  "session-changed": "SessionInfo | null",
  blocked: "BlockedEventPayload",
  "bridge-changed": "null",
  "pet-changed": "null",
  "dino-event": "DinoEventPayload",
  "update-download": "DownloadEvent",
} as const satisfies Record<string, keyof PayloadTypes>;

export type NativeEventName = keyof typeof nativeEvents;
export type NativeEvents = { [E in NativeEventName]: PayloadTypes[(typeof nativeEvents)[E]] };

interface NativeBridge {
  invoke<T>(name: string, args?: Record<string, unknown>): Promise<T>;
  listen<T>(event: string, handler: (payload: T) => void): Promise<number>;
  unlisten(id: number): Promise<void>;
}

declare global {
  interface Window {
    __VX__?: NativeBridge;
    __QUOR_COMPANION__?: boolean;
  }
}

const MISSING = "native bridge missing";

function bridge(): NativeBridge {
  const native = window.__VX__;
  // Rejected with plain text, like every command error of the native side.
  if (!native) throw MISSING;
  return native;
}

// Never throws: without the bridge the promise rejects, so callers handle
// one kind of failure.
export function invoke<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  try {
    return bridge().invoke<T>(name, args);
  } catch (reason) {
    return Promise.reject(reason);
  }
}

// Resolves to a function that removes the listener again.
export async function listen<E extends NativeEventName>(
  event: E,
  handler: (payload: NativeEvents[E]) => void,
): Promise<UnlistenFn> {
  const native = bridge();
  const id = await native.listen<NativeEvents[E]>(event, handler);
  return () => {
    native.unlisten(id).catch(() => {});
  };
}

export const plugins = {
  appVersion: () => invoke<string>("plugin:app|version"),
  openUrl: (url: string) => invoke<null>("plugin:opener|open_url", { url }),
  openFile: ({ title, filters }: { title?: string; filters?: { name: string; extensions: string[] }[] }) =>
    invoke<string | null>("plugin:dialog|open", { title, filters }),
  updaterCheck: () => invoke<unknown>("plugin:updater|check"),
  updaterDownload: (version: string) => invoke<null>("plugin:updater|download", { version }),
  updaterInstall: () => invoke<null>("plugin:updater|install"),
  startDragging: () => invoke<null>("plugin:window|start_dragging"),
};
