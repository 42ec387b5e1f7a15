import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { idleMood, idleWait, pickIdleScript, runIdleScheduler, type IdleStage } from "./idleScheduler";
import type { ScriptName } from "./scripts";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function fakeStage(): IdleStage & { played: ScriptName[]; busy: boolean } {
  const stage = {
    played: [] as ScriptName[],
    busy: false,
    playing: () => stage.busy,
    lastScript: () => stage.played.at(-1) ?? null,
    play: (name: ScriptName) => void stage.played.push(name),
  };
  return stage;
}

describe("idle scheduler", () => {
  it("waits 8 to 20 s and plays only in the happy mood", () => {
    expect(idleWait(0)).toBe(8000);
    expect(idleWait(0.999999)).toBeCloseTo(20000, 0);
    expect(["happy", "focused", "sad", "sleepy", "relaxed"].map(idleMood)).toEqual([true, false, false, false, false]);
  });

  it("picks uniformly among the scripts other than the last and never celebrate", () => {
    const pick = (last: ScriptName | null) => [0, 0.34, 0.67, 0.9999].map((r) => pickIdleScript(last, r));
    expect(new Set(pick(null))).toEqual(new Set(["stroll", "plane", "stretch"]));
    expect(new Set(pick("plane"))).toEqual(new Set(["stroll", "stretch"]));
    expect(new Set(pick("celebrate"))).toEqual(new Set(["stroll", "plane", "stretch"]));
  });

  it("never plays the same script twice in a row nor celebrate, over many rounds", () => {
    const stage = fakeStage();
    const stop = runIdleScheduler(stage);
    vi.advanceTimersByTime(200 * 20_000);
    stop();
    expect(stage.played.length).toBeGreaterThan(150);
    expect(stage.played).not.toContain("celebrate");
    stage.played.forEach((name, i) => {
      if (i > 0) expect(name).not.toBe(stage.played[i - 1]);
    });
  });

  it("skips a turn while a script plays, the document is hidden or its window has no focus, and keeps waiting", () => {
    vi.spyOn(Math, "random").mockReturnValue(0);
    const stage = fakeStage();
    const stop = runIdleScheduler(stage);
    stage.busy = true;
    vi.advanceTimersByTime(8000);
    expect(stage.played).toEqual([]);
    stage.busy = false;
    const hidden = vi.spyOn(document, "hidden", "get").mockReturnValue(true);
    vi.advanceTimersByTime(8000);
    expect(stage.played).toEqual([]);
    hidden.mockReturnValue(false);
    const focused = vi.spyOn(document, "hasFocus").mockReturnValue(false);
    vi.advanceTimersByTime(8000);
    expect(stage.played).toEqual([]);
    focused.mockReturnValue(true);
    vi.advanceTimersByTime(8000);
    expect(stage.played).toEqual(["stroll"]);
    stop();
    vi.advanceTimersByTime(100_000);
    expect(stage.played).toEqual(["stroll"]);
  });
});
