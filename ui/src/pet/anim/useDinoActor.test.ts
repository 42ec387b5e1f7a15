// @vitest-environment happy-dom
import { act, cleanup, renderHook } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useDinoActor, type DinoActorInput } from "./useDinoActor";

beforeEach(() => {
  vi.useFakeTimers();
  // Every wait is the shortest (8 s) and every pick the first choice.
  vi.spyOn(Math, "random").mockReturnValue(0);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const happy: DinoActorInput = { mood: "happy", enabled: true, reduceMotion: false, scale: 0.9, lift: 0 };

function mount(input: DinoActorInput = happy) {
  return renderHook((props: DinoActorInput) => useDinoActor(props), { initialProps: input });
}

const tick = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe("useDinoActor", () => {
  it("sits in the armchair with the mood's resting action", () => {
    const { result, rerender } = mount({ ...happy, mood: "focused" });
    expect(result.current.actor).toEqual({ x: 174, y: expect.closeTo(261.8, 6), action: "study", dir: "right", dur: 600 });
    rerender({ ...happy, mood: "sleepy" });
    expect(result.current.actor.action).toBe("nap");
  });

  it("never starts an idle script while focused, and studies in the chair", () => {
    const { result } = mount({ ...happy, mood: "focused" });
    tick(120_000);
    expect(result.current.actor).toMatchObject({ x: 174, action: "study" });
  });

  it("plays idle scripts only while the pet is hatched, happy and motion is allowed", () => {
    for (const input of [{ ...happy, enabled: false }, { ...happy, reduceMotion: true }, { ...happy, mood: "relaxed" }]) {
      const { result, unmount } = mount(input);
      tick(60_000);
      expect(result.current.actor.x).toBe(174);
      expect(["read", "sip"]).toContain(result.current.actor.action);
      unmount();
    }
    const { result } = mount();
    tick(8000);
    expect(result.current.actor).toMatchObject({ y: 300, action: "hop" });
  });

  it("gives up an idle script when the mood changes, and seats the pet in the new pose at once", () => {
    const { result, rerender } = mount();
    tick(8000 + 1000);
    expect(result.current.actor.action).toBe("walk");
    expect(result.current.playing).toBe(true);
    rerender({ ...happy, mood: "focused" });
    expect(result.current.actor).toMatchObject({ x: 174, y: expect.closeTo(261.8, 6), action: "study" });
    expect(result.current.playing).toBe(false);
    tick(7000);
    expect(result.current.actor).toMatchObject({ x: 174, action: "study" });
    rerender(happy);
    expect(result.current.actor.action).toBe("read");
    // A fresh wait, then the next script: not the stroll again.
    tick(8000);
    expect(result.current.actor).toMatchObject({ y: 300, action: "hop" });
    tick(450 + 1100 + 1900);
    expect(result.current.actor.action).toBe("throw");
  });

  it("plays again after the scene stops a script for an egg stage", () => {
    const { result, rerender } = mount();
    tick(9000);
    rerender({ ...happy, enabled: false });
    expect(result.current.actor).toMatchObject({ x: 174, action: "read" });
    rerender(happy);
    tick(8000);
    expect(result.current.actor.action).toBe("hop");
  });

  it("lets a celebration end in the resting pose of the mood the session's end brought", () => {
    const { result, rerender } = mount({ ...happy, mood: "focused" });
    act(() => result.current.play("celebrate"));
    tick(0);
    rerender({ ...happy, mood: "relaxed" });
    tick(500);
    expect(result.current.actor.action).toBe("cheer");
    tick(3650);
    expect(result.current.actor).toMatchObject({ x: 174, action: "sip" });
  });

  it("still plays requested scripts with reduced motion, and stops with the scene", () => {
    const { result, unmount } = mount({ ...happy, mood: "sad", reduceMotion: true });
    act(() => result.current.play("stretch"));
    tick(450 + 100);
    expect(result.current.actor.action).toBe("stretch");
    unmount();
    tick(10_000);
    expect(result.current.actor.action).toBe("stretch");
  });
});
