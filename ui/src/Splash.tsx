import { useEffect, useState } from "preact/hooks";
import { Logo } from "./Logo";

type Phase = "in" | "out" | "gone";

const VISIBLE_MS = 1300;
const FADE_MS = 450;
const REDUCED_VISIBLE_MS = 450;

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

// The start overlay: runs on its own clock from mount, whether or not the
// state has arrived, then leaves for the rest of the page's life.
export function Splash({ subtitle }: { subtitle: string }) {
  const [phase, setPhase] = useState<Phase>("in");

  useEffect(() => {
    const reduced = prefersReducedMotion();
    const visible = reduced ? REDUCED_VISIBLE_MS : VISIBLE_MS;
    const timers: number[] = [];
    if (!reduced) timers.push(window.setTimeout(() => setPhase("out"), visible));
    timers.push(window.setTimeout(() => setPhase("gone"), reduced ? visible : visible + FADE_MS));
    return () => timers.forEach((timer) => window.clearTimeout(timer));
  }, []);

  if (phase === "gone") return null;
  return (
    <div class={phase === "out" ? "splash out" : "splash"} aria-hidden="true">
      <div class="splash-mark">
        <Logo size={132} />
      </div>
      <div class="splash-word">Vornelix</div>
      <div class="splash-sub">{subtitle}</div>
    </div>
  );
}
