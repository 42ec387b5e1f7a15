import { useEffect, useState } from "preact/hooks";
import { untilAligned } from "../../pet/anim/pageClock";

/**
 * The current time in ms, refreshed every `periodMs` while the caller is
 * shown. The refreshes fall on whole multiples of the period on the page's
 * time line, as the pet's clock updates do, so a second that turns and a
 * step of the pet are drawn in one frame.
 */
export function useNow(periodMs = 500): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const next = () => {
      timer = setTimeout(() => {
        setNow(Date.now());
        next();
      }, untilAligned(performance.now(), periodMs));
    };
    next();
    return () => clearTimeout(timer);
  }, [periodMs]);
  return now;
}
