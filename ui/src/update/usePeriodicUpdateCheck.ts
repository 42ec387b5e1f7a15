import { useEffect, useRef } from "preact/hooks";
import { checkForUpdate, type AvailableUpdate } from "./updateCheck";

export const FIRST_CHECK_MS = 2_500;
export const CHECK_PERIOD_MS = 6 * 60 * 60 * 1000;

// Checks 2.5 s after mount, every 6 hours counted from mount, and whenever
// the window comes back online; a run while offline does nothing. Failures
// and "no update" are silent.
export function usePeriodicUpdateCheck(onFound: (update: AvailableUpdate) => void): void {
  const found = useRef(onFound);
  found.current = onFound;
  useEffect(() => {
    let alive = true;
    const run = () => {
      if (!navigator.onLine) return;
      checkForUpdate().then((result) => {
        if (alive && result.status === "available") found.current(result.update);
      });
    };
    const first = window.setTimeout(run, FIRST_CHECK_MS);
    const period = window.setInterval(run, CHECK_PERIOD_MS);
    window.addEventListener("online", run);
    return () => {
      alive = false;
      window.clearTimeout(first);
      window.clearInterval(period);
      window.removeEventListener("online", run);
    };
  }, []);
}
