// One clock for every pet drawing in the page. WebKitGTK draws in software
// here, and each drawn frame costs about the same whatever moves in it, so
// the pet's motions are not left to run at the display's rate: the clock
// pauses every animation and transition inside the drawings it drives and
// moves them all forward together, a few times a second, by the real time
// that passed. The motions keep their keyframes and periods; the page draws
// nothing between two updates. The blink is the exception: its keyframes are
// stepped, so it costs a frame only when the eyes close and open, and it runs
// on its own, too short to be caught between two updates.

/** Updates a second by state. */
export const clockRates = {
  /**
   * A script plays (or the companion cheers): hops, walks and the plane read as motion. Not 4: the
   * 0.5 s cheer sampled every 250 ms would land on the same height each time and stand still.
   */
  script: 5,
  /** The window has the focus and the pet rests: breathing, swaying, a page turning. */
  rest: 2,
  /** The user works in another window: the pet still breathes and blinks, at the least cost. */
  unfocused: 0.5,
  /** The companion window, which never has the focus: as the main window without it. */
  companion: 1,
} as const;

export interface ClockConditions {
  hidden: boolean;
  reduceMotion: boolean;
  focused: boolean;
  /** The page is the companion window's. */
  companion: boolean;
  /** A drawing plays a script (or the companion cheers). */
  scriptPlaying: boolean;
}

/** The clock's rate in updates a second; 0 stops it. */
export function clockRate(c: ClockConditions): number {
  if (c.hidden || c.reduceMotion) return 0;
  if (c.companion) return c.scriptPlaying ? clockRates.script : clockRates.companion;
  if (c.focused) return c.scriptPlaying ? clockRates.script : clockRates.rest;
  return clockRates.unfocused;
}

/** Animations that keep their own pace (stepped keyframes). */
const ownPace = new Set(["blink-hide", "blink-show"]);

const REDUCE_MOTION = "(prefers-reduced-motion: reduce)";

/**
 * The wait from `now` to a whole multiple of `periodMs` on the page's time
 * line, at least half a period away (a timer that fired a little early must
 * not fire again at once), so the updates keep their rate without drifting.
 */
export function untilAligned(now: number, periodMs: number): number {
  return (Math.floor(now / periodMs + 0.5) + 1) * periodMs - now;
}

export interface PageClock {
  /** Drives the animations inside `element` from now on; the returned function lets it go. */
  attach(element: Element): () => void;
  /** Whether the drawing plays a script, which raises the rate while it lasts. */
  setPlaying(element: Element, playing: boolean): void;
  /** The current rate in updates a second. */
  rate(): number;
  /** Stops the clock and its listeners. */
  dispose(): void;
}

interface Drawing {
  playing: boolean;
  observer: MutationObserver | null;
}

function animationsIn(element: Element): Animation[] {
  return typeof element.getAnimations === "function" ? element.getAnimations({ subtree: true }) : [];
}

function keepsOwnPace(animation: Animation): boolean {
  const name = (animation as Partial<CSSAnimation>).animationName;
  return name !== undefined && ownPace.has(name);
}

export function createPageClock(now: () => number = () => performance.now()): PageClock {
  const drawings = new Map<Element, Drawing>();
  const reduceQuery = typeof window.matchMedia === "function" ? window.matchMedia(REDUCE_MOTION) : null;
  // Clock time advances only while the clock runs, so a hidden window's
  // drawings resume where they stopped. Each animation remembers the clock
  // time it was last moved to.
  let clockTime = 0;
  let lastTick = now();
  let current = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const movedTo = new WeakMap<Animation, number>();

  const conditions = (): ClockConditions => ({
    hidden: document.hidden,
    reduceMotion: reduceQuery?.matches ?? false,
    focused: document.hasFocus(),
    companion: window.__QUOR_COMPANION__ === true,
    scriptPlaying: [...drawings.values()].some((drawing) => drawing.playing),
  });

  const clockNow = () => (current > 0 ? clockTime + (now() - lastTick) : clockTime);

  // A new animation is paused where it stands, before a frame shows it running.
  // The engine makes a change's transitions when it next resolves style, which
  // asking for the animations does not do: asking for the layout does.
  const adopt = (element: Element) => {
    element.getBoundingClientRect();
    const at = clockNow();
    for (const animation of animationsIn(element)) {
      if (keepsOwnPace(animation) || movedTo.has(animation)) continue;
      movedTo.set(animation, at);
      animation.pause();
    }
  };

  // Moves every animation by the clock time since it was last moved. One-off
  // motions (a hop, the plane's flight, a transition) that reach their end
  // are finished, so their end events fire as if they had run freely.
  const advance = (element: Element) => {
    for (const animation of animationsIn(element)) {
      if (keepsOwnPace(animation) || animation.playState === "finished") continue;
      const from = movedTo.get(animation);
      movedTo.set(animation, clockTime);
      if (from === undefined) {
        animation.pause();
        continue;
      }
      const step = clockTime - from;
      if (step <= 0) continue;
      const end = animation.effect?.getComputedTiming().endTime;
      const next = Number(animation.currentTime ?? 0) + step;
      if (typeof end === "number" && Number.isFinite(end) && next >= end) animation.finish();
      else animation.currentTime = next;
    }
  };

  const tick = () => {
    const at = now();
    if (current > 0) clockTime += at - lastTick;
    lastTick = at;
    for (const element of drawings.keys()) advance(element);
  };

  const schedule = () => {
    clearTimeout(timer);
    timer = undefined;
    if (current > 0 && drawings.size > 0) timer = setTimeout(run, untilAligned(now(), 1000 / current));
  };

  function run() {
    tick();
    schedule();
  }

  // A change of state takes effect at once: the drawings are brought up to
  // now at the old rate, then go on at the new one.
  const follow = () => {
    const rate = drawings.size > 0 ? clockRate(conditions()) : 0;
    if (rate === current) return;
    tick();
    current = rate;
    lastTick = now();
    schedule();
  };

  const events: [EventTarget, string][] = [
    [document, "visibilitychange"],
    [window, "focus"],
    [window, "blur"],
  ];
  for (const [target, name] of events) target.addEventListener(name, follow);
  reduceQuery?.addEventListener("change", follow);

  return {
    attach(element) {
      // A change is adopted at once, and again just after the frame that
      // shows it: some transitions only start in that frame's style pass.
      const changed = () => {
        adopt(element);
        if (typeof requestAnimationFrame === "function")
          requestAnimationFrame(() => setTimeout(() => drawings.has(element) && adopt(element), 0));
      };
      const observer = typeof MutationObserver === "function" ? new MutationObserver(changed) : null;
      observer?.observe(element, { attributes: true, childList: true, subtree: true });
      drawings.set(element, { playing: false, observer });
      adopt(element);
      follow();
      return () => {
        drawings.get(element)?.observer?.disconnect();
        drawings.delete(element);
        follow();
      };
    },
    setPlaying(element, playing) {
      const drawing = drawings.get(element);
      if (!drawing || drawing.playing === playing) return;
      drawing.playing = playing;
      follow();
    },
    rate: () => current,
    dispose() {
      clearTimeout(timer);
      for (const drawing of drawings.values()) drawing.observer?.disconnect();
      drawings.clear();
      for (const [target, name] of events) target.removeEventListener(name, follow);
      reduceQuery?.removeEventListener("change", follow);
    },
  };
}

let shared: PageClock | null = null;

/** The page's one clock, made on first use. */
export function pageClock(): PageClock {
  shared ??= createPageClock();
  return shared;
}
