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

function bridge(): NativeBridge {
  const native = window.__VX__;
  if (!native) throw new Error("native bridge missing");
  return native;
}

export function invoke<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  return bridge().invoke<T>(name, args);
}

// Resolves to a function that removes the listener again.
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  const id = await bridge().listen<T>(event, handler);
  return () => {
    void bridge().unlisten(id);
  };
}

export const plugins = {
  appVersion: () => invoke<string>("plugin:app|version"),
  openUrl: (url: string) => invoke<null>("plugin:opener|open_url", { url }),
  openFile: (options: { title?: string; filters?: { name: string; extensions: string[] }[] }) =>
    invoke<string | null>("plugin:dialog|open", options),
  updaterCheck: () => invoke<unknown>("plugin:updater|check"),
  updaterDownloadAndInstall: () => invoke<null>("plugin:updater|download_and_install"),
  startDragging: () => invoke<null>("plugin:window|start_dragging"),
};
