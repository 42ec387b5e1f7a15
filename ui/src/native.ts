// The native side's script interface, given to every page of the program's
// own scheme by the web view before the page's scripts run.

export type UnlistenFn = () => void;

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
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  const native = bridge();
  const id = await native.listen<T>(event, handler);
  return () => {
    native.unlisten(id).catch(() => {});
  };
}

export const plugins = {
  appVersion: () => invoke<string>("plugin:app|version"),
  openUrl: (url: string) => invoke<null>("plugin:opener|open_url", { url }),
  openFile: (options: { title?: string; filters?: { name: string; extensions: string[] }[] }) =>
    invoke<string | null>("plugin:dialog|open", options),
  updaterCheck: () => invoke<unknown>("plugin:updater|check"),
  updaterDownload: (version: string) => invoke<null>("plugin:updater|download", { version }),
  updaterInstall: () => invoke<null>("plugin:updater|install"),
  startDragging: () => invoke<null>("plugin:window|start_dragging"),
};
