import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createActor, type ActorView, type RestPose } from "./actor";
import { restHeight, scriptLength } from "./scripts";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const REST_Y = restHeight(0.9, 0);

function stage(pose: RestPose = { action: "read", y: REST_Y }) {
  let rest = pose;
  const views: ActorView[] = [];
  const actor = createActor(() => rest, (view) => views.push(view));
  return {
    actor,
    views,
    setRest(next: RestPose) {
      rest = next;
      actor.restChanged();
    },
    now: () => actor.view().actor,
  };
}

describe("actor scripts", () => {
  it("puts the hatchling's seat at 261.8 and each script's length as the table says", () => {
    expect(REST_Y).toBeCloseTo(261.8, 6);
    expect([scriptLength("stroll"), scriptLength("plane"), scriptLength("celebrate"), scriptLength("stretch")]).toEqual([
      7700, 7100, 4100, 4300,
    ]);
  });

  it("walks a stroll step by step, turning the way it walks, and sits facing left afterwards", () => {
    const { actor, now } = stage();
    expect(now()).toEqual({ x: 174, y: REST_Y, action: "read", dir: "right", dur: 600 });
    actor.play("stroll", "request");
    const seen: [number, number, string, string, number][] = [];
    const record = () => {
      const a = now();
      seen.push([a.x, a.y, a.action, a.dir, a.dur]);
    };
    for (const ms of [0, 450, 1500, 1500, 1000, 1300, 1500, 450]) {
      vi.advanceTimersByTime(ms);
      record();
    }
    expect(seen).toEqual([
      [174, 300, "hop", "right", 450],
      [350, 300, "walk", "right", 1500],
      [350, 300, "look", "right", 1500],
      [300, 300, "walk", "left", 1000],
      [300, 300, "dance", "left", 1300],
      [174, 300, "walk", "left", 1500],
      [174, REST_Y, "hop", "left", 450],
      [174, REST_Y, "hop", "left", 450],
    ]);
    expect(actor.playing()).toBe(true);
    vi.advanceTimersByTime(49);
    expect(actor.playing()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(actor.playing()).toBe(false);
    expect(now()).toEqual({ x: 174, y: REST_Y, action: "read", dir: "left", dur: 600 });
  });

  it("throws a plane from the floor at (354, 212) with a new id on every throw", () => {
    const { actor } = stage();
    actor.play("plane", "request");
    vi.advanceTimersByTime(450 + 1100 + 1900 - 1);
    expect(actor.view().plane).toBeNull();
    vi.advanceTimersByTime(1);
    expect(actor.view().actor.action).toBe("throw");
    expect(actor.view().plane).toEqual({ id: 1, x: 354, y: 212 });
    vi.advanceTimersByTime(7100);
    expect(actor.view().actor).toMatchObject({ x: 174, dir: "left", action: "read" });
    actor.clearPlane();
    expect(actor.view().plane).toBeNull();
    actor.play("plane", "request");
    vi.advanceTimersByTime(7200);
    expect(actor.view().plane).toEqual({ id: 2, x: 354, y: 212 });
  });

  it("celebrates where it stands when asked during a stroll, then goes back to the chair in 600 ms", () => {
    const { actor, now } = stage();
    actor.play("stroll", "request");
    vi.advanceTimersByTime(450 + 1500 + 100);
    expect(now()).toMatchObject({ x: 350, action: "look" });
    actor.play("celebrate", "request");
    vi.advanceTimersByTime(0);
    expect(now()).toMatchObject({ x: 350, y: 300, action: "hop" });
    vi.advanceTimersByTime(450);
    expect(now()).toMatchObject({ x: 350, action: "cheer" });
    vi.advanceTimersByTime(1800 + 1400);
    expect(now()).toMatchObject({ x: 350, y: REST_Y, action: "hop", dur: 450 });
    vi.advanceTimersByTime(450 + 50);
    expect(now()).toMatchObject({ x: 174, y: REST_Y, action: "read", dur: 600 });
    // Nothing of the stroll is left to run.
    vi.advanceTimersByTime(10_000);
    expect(now()).toMatchObject({ x: 174, action: "read" });
    expect(actor.lastScript()).toBe("celebrate");
  });

  it("ignores names that are not scripts", () => {
    const { actor, views } = stage();
    for (const name of ["fly", "", undefined, 3, "toString"]) actor.play(name, "request");
    vi.advanceTimersByTime(20_000);
    expect(views).toEqual([]);
    expect(actor.playing()).toBe(false);
    expect(actor.lastScript()).toBeNull();
  });

  it("takes a new resting pose at once while nothing plays", () => {
    const s = stage();
    s.setRest({ action: "nap", y: REST_Y });
    expect(s.now()).toMatchObject({ x: 174, action: "nap" });
  });

  // An idle script gives way to a new pose at once (a session started during
  // a stroll seats the pet to study); a requested one (the celebration after
  // a session) plays out and ends in the new pose.
  it.each([
    ["idle", "a new mood", { action: "sip", y: REST_Y }, "sip"],
    ["idle", "a session started", { action: "study", y: REST_Y }, "study"],
    ["idle", "a new rest height", { action: "read", y: 250 }, "read"],
    ["request", "a new mood", { action: "sip", y: REST_Y }, "cheer"],
    ["request", "a session started", { action: "study", y: REST_Y }, "cheer"],
    ["request", "a new rest height", { action: "read", y: 250 }, "cheer"],
  ] as const)("a script asked by %s meets %s", (source, _change, pose, during) => {
    const s = stage();
    s.actor.play("celebrate", source);
    vi.advanceTimersByTime(500);
    s.setRest(pose);
    expect(s.now().action).toBe(during);
    const cancelled = source === "idle";
    expect(s.actor.playing()).toBe(!cancelled);
    expect(s.actor.view().playing).toBe(!cancelled);
    if (cancelled) expect(s.now()).toEqual({ x: 174, y: pose.y, action: pose.action, dir: "right", dur: 600 });
    vi.advanceTimersByTime(4100);
    expect(s.now()).toMatchObject({ x: 174, y: pose.y, action: pose.action });
    expect(s.actor.playing()).toBe(false);
    expect(s.actor.view().playing).toBe(false);
  });

  it("clears the playing flag when stopped, so later scripts can start", () => {
    const s = stage();
    s.actor.play("stretch", "request");
    vi.advanceTimersByTime(1000);
    s.actor.stop();
    expect(s.actor.playing()).toBe(false);
    expect(s.now()).toMatchObject({ x: 174, y: REST_Y, action: "read" });
    vi.advanceTimersByTime(10_000);
    expect(s.now().action).toBe("read");
  });

  it("changes nothing after it is disposed", () => {
    const s = stage();
    s.actor.play("stroll", "request");
    expect(s.views).toHaveLength(1);
    s.actor.dispose();
    vi.advanceTimersByTime(10_000);
    expect(s.views).toHaveLength(1);
  });
});
