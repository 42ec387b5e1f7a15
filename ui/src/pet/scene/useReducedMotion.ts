import { useEffect, useState } from "preact/hooks";

const QUERY = "(prefers-reduced-motion: reduce)";

const matches = () => typeof window.matchMedia === "function" && window.matchMedia(QUERY).matches;

/** Whether the user asks for reduced motion, following changes of the setting. */
export function useReducedMotion(): boolean {
  const [reduce, setReduce] = useState(matches);
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const query = window.matchMedia(QUERY);
    const follow = () => setReduce(query.matches);
    follow();
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, []);
  return reduce;
}
