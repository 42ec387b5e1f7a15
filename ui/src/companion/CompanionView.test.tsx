import { act, cleanup, fireEvent, render } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CompanionView } from "./CompanionView";
import { plugins } from "../native";
import { installFakeNative, uninstallFakeNative, type FakeNative } from "../test/fakeNative";
import { makeState, runningSession } from "../test/fixtures";

let native: FakeNative;

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  uninstallFakeNative(window);
  document.documentElement.classList.remove("companion");
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const hatched = (overrides: Parameters<typeof makeState>[0] = {}) =>
  makeState({ ...overrides, dino: { stage: "hatchling", level: 1, mood: "happy", name: "Rex", ...overrides.dino } });

const flush = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
const tick = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

async function show(state = hatched()) {
  native = installFakeNative(window, { state });
  const view = render(<CompanionView />);
  await flush();
  const svg = () => view.container.querySelector("svg.companion-art") as SVGSVGElement | null;
  const actor = () => view.container.querySelector(".actor") as SVGGElement | null;
  return { ...view, svg, actor };
}

describe("companion view", () => {
  it("draws nothing before the first answer, then the pet in its chair, named by its name", async () => {
    native = installFakeNative(window, { state: hatched() });
    native.hold("get_pet_state");
    const { container } = render(<CompanionView />);
    await flush();
    expect(container.innerHTML).toBe("");
    expect(document.documentElement.classList.contains("companion")).toBe(true);
    cleanup();
    const { svg, actor } = await show();
    expect(svg()!.getAttribute("aria-label")).toBe("Rex");
    expect(svg()!.getAttribute("viewBox")).toBe("-110 -198 220 256");
    expect(svg()!.querySelector("ellipse.companion-shadow")!.getAttribute("cy")).toBe("46.195");
    expect(svg()!.querySelector(":scope > image")!.getAttribute("y")).toBe("-90.805");
    expect(actor()!.dataset).toMatchObject({ pose: "sit", dir: "right", action: "read" });
    expect(actor()!.parentElement!.getAttribute("transform")).toMatch(/^translate\(0 5\.8\d*\)$/);
  });

  it("shows the egg with its cracks before hatching", async () => {
    const { svg, actor } = await show(makeState({ dino: { progress: 0.5 } }));
    expect(actor()).toBeNull();
    expect(svg()!.querySelectorAll("g[transform='translate(0 4)'] .egg .cracks .on")).toHaveLength(2);
  });

  it.each([
    ["a focus phase", { session: runningSession(0), dino: { mood: "focused" } }, "study"],
    ["a break", { session: runningSession(0, { phase: "break" }), dino: { mood: "relaxed" } }, "sip"],
    ["a sleepy pet without a session", { dino: { mood: "sleepy" } }, "nap"],
    ["a happy pet without a session", {}, "read"],
  ] as const)("rests in %s with %s", async (_, overrides, action) => {
    const { actor } = await show(hatched(overrides as Parameters<typeof makeState>[0]));
    expect(actor()!.dataset.action).toBe(action);
  });

  it("cheers for 2.8 s after a celebrate event, then rests again; other kinds only reload", async () => {
    const { actor } = await show();
    act(() => native.emit("dino-event", { kind: "levelup", level: 2 }));
    await flush();
    expect(actor()!.dataset.action).toBe("read");
    act(() => native.emit("dino-event", { kind: "celebrate" }));
    await flush();
    expect(actor()!.dataset.action).toBe("cheer");
    expect(native.callsOf("get_pet_state")).toHaveLength(3);
    tick(2_799);
    expect(actor()!.dataset.action).toBe("cheer");
    tick(1);
    expect(actor()!.dataset.action).toBe("read");
  });

  it("reloads on the pet and session events and every 30 s, keeping the last state when a read fails", async () => {
    const { svg } = await show();
    native.setState(hatched({ dino: { name: "Spike" }, pet: { color: "red" } }));
    act(() => native.emit("pet-changed", null));
    await flush();
    expect(svg()!.getAttribute("aria-label")).toBe("Spike");
    expect(document.documentElement.style.getPropertyValue("--dino-hue")).toBe("160deg");
    native.setState(hatched({ dino: { name: "Nova" } }));
    act(() => native.emit("session-changed", null));
    await flush();
    expect(svg()!.getAttribute("aria-label")).toBe("Nova");
    native.rejectWith("get_pet_state", "offline");
    tick(30_000);
    await flush();
    expect(native.callsOf("get_pet_state")).toHaveLength(4);
    expect(svg()!.getAttribute("aria-label")).toBe("Nova");
  });

  it("pauses its animations while the document is hidden", async () => {
    const hidden = vi.spyOn(document, "hidden", "get").mockReturnValue(true);
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    const { svg } = await show();
    expect(svg()!.classList.contains("dino-paused")).toBe(true);
    hidden.mockReturnValue(false);
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(svg()!.classList.contains("dino-paused")).toBe(false);
  });

  describe("pointer", () => {
    const pointer = (type: string, x: number, y: number, button = 0) =>
      new PointerEvent(type, { clientX: x, clientY: y, button, bubbles: true });

    it.each([
      ["a click without moving", [[100, 100]], 0, 1],
      ["a move of exactly 4 px", [[103, 102.6457513]], 0, 1],
      ["a move of 5 px", [[103, 104]], 1, 0],
      ["a long drag", [[103, 104], [150, 180], [300, 300]], 1, 0],
    ] as const)("%s: %i drag request(s), %i main window call(s)", async (_, moves, drags, opens) => {
      const drag = vi.spyOn(plugins, "startDragging").mockResolvedValue(null);
      const { svg } = await show();
      fireEvent(svg()!, pointer("pointerdown", 100, 100));
      for (const [x, y] of moves) fireEvent(svg()!, pointer("pointermove", x, y));
      fireEvent(svg()!, pointer("pointerup", 300, 300));
      await flush();
      expect(drag).toHaveBeenCalledTimes(drags);
      expect(native.callsOf("show_main_window")).toHaveLength(opens);
    });

    it("ignores other buttons, a cancelled press, and failures of the window calls", async () => {
      vi.spyOn(plugins, "startDragging").mockRejectedValue("not allowed");
      native = installFakeNative(window, { state: hatched(), reject: { show_main_window: "gone" } });
      const { container } = render(<CompanionView />);
      await flush();
      const svg = container.querySelector("svg")!;
      fireEvent(svg, pointer("pointerdown", 100, 100, 2));
      fireEvent(svg, pointer("pointermove", 150, 150, 2));
      fireEvent(svg, pointer("pointerup", 150, 150, 2));
      fireEvent(svg, pointer("pointerdown", 100, 100));
      fireEvent(svg, pointer("pointercancel", 100, 100));
      fireEvent(svg, pointer("pointerup", 100, 100));
      await flush();
      expect(plugins.startDragging).not.toHaveBeenCalled();
      expect(native.callsOf("show_main_window")).toHaveLength(0);
      fireEvent(svg, pointer("pointerdown", 100, 100));
      fireEvent(svg, pointer("pointermove", 120, 100));
      fireEvent(svg, pointer("pointerup", 120, 100));
      fireEvent(svg, pointer("pointerdown", 100, 100));
      fireEvent(svg, pointer("pointerup", 100, 100));
      await flush();
      expect(plugins.startDragging).toHaveBeenCalledOnce();
      expect(native.callsOf("show_main_window")).toHaveLength(1);
      expect(svg.isConnected).toBe(true);
    });
  });
});
