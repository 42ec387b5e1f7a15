import { api } from "../../api";

// Program icons are fetched in batches: every path asked for within 80 ms of
// the previous new one goes out in a single get_app_icons call. Each path is
// asked for at most once per page life; a path without an icon (also after a
// failed call) keeps its placeholder and is not asked for again.

export const NO_ICON = null;
export type IconValue = string | typeof NO_ICON;
type Fetch = (paths: string[]) => Promise<Record<string, string>>;

export interface IconBatcher {
  request(path: string): void;
  /** The base64 PNG text, null for "no icon", undefined while not loaded. */
  get(path: string): IconValue | undefined;
  subscribe(listener: () => void): () => void;
}

export function createIconBatcher(fetch: Fetch, delayMs = 80): IconBatcher {
  const cache = new Map<string, IconValue>();
  let pending = new Set<string>();
  // Taken out of pending and not answered yet: a row drawn meanwhile waits.
  const inFlight = new Set<string>();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const listeners = new Set<() => void>();

  const flush = async () => {
    timer = undefined;
    const paths = [...pending];
    pending = new Set();
    for (const path of paths) inFlight.add(path);
    let answer: Record<string, string> = {};
    try {
      answer = (await fetch(paths)) ?? {};
    } catch {
      // Every path of a failed batch stays on its placeholder.
    }
    for (const path of paths) {
      const value = Object.prototype.hasOwnProperty.call(answer, path) ? answer[path] : undefined;
      cache.set(path, typeof value === "string" && value !== "" ? value : NO_ICON);
      inFlight.delete(path);
    }
    for (const listener of [...listeners]) listener();
  };

  return {
    request(path) {
      if (cache.has(path) || pending.has(path) || inFlight.has(path)) return;
      pending.add(path);
      if (timer !== undefined) clearTimeout(timer);
      timer = setTimeout(() => void flush(), delayMs);
    },
    get: (path) => cache.get(path),
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

// One batcher for the whole window's page: icons fetched once show at once
// on every later visit.
export const appIcons = createIconBatcher((paths) => api.getAppIcons(paths));
