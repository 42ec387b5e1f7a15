import { useEffect, useState } from "preact/hooks";

/** The current time in ms, refreshed every `periodMs` while the caller is shown. */
export function useNow(periodMs = 250): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), periodMs);
    return () => clearInterval(timer);
  }, [periodMs]);
  return now;
}
