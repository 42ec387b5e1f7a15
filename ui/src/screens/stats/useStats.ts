import { useEffect, useState } from "preact/hooks";
import { api } from "../../api";
import type { StatsView } from "../../state";

const REFRESH_MS = 5_000;

// The statistics view, asked for at once and every 5 s while the page is
// shown. A failed call keeps the last view; the next tick tries again.
export function useStats(): StatsView | null {
  const [view, setView] = useState<StatsView | null>(null);
  useEffect(() => {
    let alive = true;
    const load = () =>
      api.getStats().then(
        (next) => {
          if (alive) setView(next);
        },
        () => {},
      );
    load();
    const timer = setInterval(load, REFRESH_MS);
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, []);
  return view;
}
