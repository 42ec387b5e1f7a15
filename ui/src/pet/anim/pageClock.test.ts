// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clockRate, createPageClock, untilAligned, type ClockConditions, type PageClock } from "./pageClock";

/** A stand-in for a CSS animation or transition: what the clock reads and calls. */
class FakeAnimation {
  currentTime = 0;
  playState: AnimationPlayState = "running";
  moves = 0;
  constructor(
    readonly animationName: string,
    readonly end = Infinity,
  ) {}
  pause() {
    this.playState = "paused";
  }
  finish() {
    this.currentTime = this.end;
    this.playState = "finished";
  }
  get effect() {
    return { getComputedTiming: () => ({ endTime: this.end }) };
  }
}

// Every move goes through the currentTime setter; count them.
function watched(animation: FakeAnimation): FakeAnimation {
  let time = animation.currentTime;
  Object.defineProperty(animation, "currentTime", {
    get: () => time,
    set: (value: number) => {
      time = value;
      animation.moves += 1;
    },
  });
  return animation;
}

function drawing(...animations: FakeAnimation[]) {
  const element = document.createElement("div");
  const list = [...animations];
  (element as unknown as { getAnimations: () => unknown[] }).getAnimations = () =>
    list.filter((a) => a.playState !== "finished" || a.end === Infinity);
  return { element, list };
}

let hidden = false;
let focused = true;
let reduce = false;
const mediaListeners = new Set<() => void>();
let clock: PageClock;

beforeEach(() => {
  vi.useFakeTimers();
  // The clock's updates fall on whole multiples of its period.
  vi.setSystemTime(0);
  hidden = false;
  focused = true;
  reduce = false;
  vi.spyOn(document, "hidden", "get").mockImplementation(() => hidden);
  vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
  vi.spyOn(window, "matchMedia").mockImplementation(
    () =>
      ({
        get matches() {
          return reduce;
        },
        addEventListener: (_: string, f: () => void) => mediaListeners.add(f),
        removeEventListener: (_: string, f: () => void) => mediaListeners.delete(f),
      }) as unknown as MediaQueryList,
  );
  clock = createPageClock(() => Date.now());
});
afterEach(() => {
  clock.dispose();
  delete window.__QUOR_COMPANION__;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const setFocus = (on: boolean) => {
  focused = on;
  window.dispatchEvent(new Event(on ? "focus" : "blur"));
};
const setHidden = (on: boolean) => {
  hidden = on;
  document.dispatchEvent(new Event("visibilitychange"));
};
const setReduce = (on: boolean) => {
  reduce = on;
  mediaListeners.forEach((listener) => listener());
};

describe("the page clock's rate", () => {
  const base: ClockConditions = { hidden: false, reduceMotion: false, focused: true, companion: false, scriptPlaying: false };
  it.each([
    ["focused, at rest", 2, {}],
    ["focused, a script playing", 5, { scriptPlaying: true }],
    ["unfocused, at rest", 0.5, { focused: false }],
    ["unfocused, a script playing", 0.5, { focused: false, scriptPlaying: true }],
    ["hidden", 0, { hidden: true }],
    ["hidden, a script playing", 0, { hidden: true, scriptPlaying: true }],
    ["reduced motion", 0, { reduceMotion: true }],
    ["reduced motion, a script playing", 0, { reduceMotion: true, scriptPlaying: true }],
    ["the companion, never focused", 1, { companion: true, focused: false }],
    ["the companion cheering", 5, { companion: true, focused: false, scriptPlaying: true }],
  ] as const)("%s: %s a second", (_state, rate, change) => {
    expect(clockRate({ ...base, ...change })).toBe(rate);
  });
});

describe("the page clock", () => {
  it("updates on whole multiples of its period, at least half a period ahead", () => {
    expect([0, 1, 249, 251, 499, 500, 740].map((now) => untilAligned(now, 500))).toEqual([500, 499, 251, 749, 501, 500, 260]);
  });

  // Over 10 s of a state, how often the breathing loop moved and how far.
  it.each([
    ["focused", 20, () => {}],
    ["unfocused", 5, () => setFocus(false)],
    ["hidden", 0, () => setHidden(true)],
    ["reduced motion", 0, () => setReduce(true)],
    ["playing a script", 50, (element: Element) => clock.setPlaying(element, true)],
  ] as const)("%s: moves the paused motions %d times in 10 s, by the time that passed", (_state, moves, enter) => {
    const breathe = watched(new FakeAnimation("breathe"));
    const { element } = drawing(breathe);
    clock.attach(element);
    expect(breathe.playState).toBe("paused");
    enter(element);
    breathe.moves = 0;
    vi.advanceTimersByTime(10_000);
    expect(breathe.moves).toBe(moves);
    // Each move is by the time that passed: after the last one the loop stands at its time.
    if (moves) expect(breathe.currentTime).toBeCloseTo(10_000, -2);
    else expect(breathe.currentTime).toBe(0);
  });

  it("brings the motion up to now at once when the window gets the focus back", () => {
    const bob = watched(new FakeAnimation("bob"));
    clock.attach(drawing(bob).element);
    setFocus(false);
    vi.advanceTimersByTime(2500);
    expect(bob.currentTime).toBe(2000);
    setFocus(true);
    expect(bob.currentTime).toBe(2500);
    expect(clock.rate()).toBe(2);
    vi.advanceTimersByTime(500);
    expect(bob.currentTime).toBe(3000);
  });

  it("resumes a hidden window's motions where they stopped", () => {
    const sway = watched(new FakeAnimation("sway-l"));
    clock.attach(drawing(sway).element);
    vi.advanceTimersByTime(2000);
    setHidden(true);
    vi.advanceTimersByTime(60_000);
    expect(sway.currentTime).toBe(2000);
    setHidden(false);
    vi.advanceTimersByTime(500);
    expect(sway.currentTime).toBe(2500);
  });

  it("finishes a one-off motion at its end, so its end event fires, and leaves the stepped blink to itself", () => {
    const hop = watched(new FakeAnimation("hop", 450));
    const blink = watched(new FakeAnimation("blink-hide"));
    const { element } = drawing(hop, blink);
    clock.attach(element);
    clock.setPlaying(element, true);
    const finish = vi.spyOn(hop, "finish");
    vi.advanceTimersByTime(1000 / 6);
    expect(hop.playState).toBe("paused");
    vi.advanceTimersByTime(3 * (1000 / 6));
    expect(finish).toHaveBeenCalledOnce();
    expect(hop.playState).toBe("finished");
    expect(blink.playState).toBe("running");
    expect(blink.moves).toBe(0);
  });

  it("pauses an animation that starts between two updates and moves it only by the time since", () => {
    const { element, list } = drawing(watched(new FakeAnimation("breathe")));
    clock.attach(element);
    vi.advanceTimersByTime(200);
    const look = watched(new FakeAnimation("look", 1600));
    list.push(look);
    element.setAttribute("data-action", "look");
    // The mutation observer runs before anything is drawn.
    return Promise.resolve().then(() => {
      expect(look.playState).toBe("paused");
      vi.advanceTimersByTime(300);
      expect(look.currentTime).toBe(300);
    });
  });

  it("stops when the last drawing is let go, and runs the companion at its own rate", () => {
    const { element } = drawing(watched(new FakeAnimation("breathe")));
    const release = clock.attach(element);
    expect(clock.rate()).toBe(2);
    release();
    expect(clock.rate()).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
    window.__QUOR_COMPANION__ = true;
    focused = false;
    clock.attach(element);
    expect(clock.rate()).toBe(1);
    clock.setPlaying(element, true);
    expect(clock.rate()).toBe(5);
  });
});
