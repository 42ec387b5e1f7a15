// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clockRates, pageClock } from "../anim/pageClock";
import { DinoScene, type DinoSceneProps } from "./DinoScene";
import { DINO_PLAY_EVENT } from "./useDinoPlayRequests";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const hatched: DinoSceneProps = { stage: "hatchling", mood: "sad", progress: 1, equipped: {}, label: "Dino adlı dinozor" };

const tick = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
const requestPlay = (name: unknown) => act(() => void window.dispatchEvent(new CustomEvent(DINO_PLAY_EVENT, { detail: name })));

function draw(props: DinoSceneProps) {
  const view = render(<DinoScene {...props} />);
  const svg = () => view.container.querySelector("svg")!;
  const actor = () => view.container.querySelector(".actor") as SVGGElement | null;
  return { ...view, svg, actor };
}

describe("DinoScene", () => {
  it.each([
    [0, 0],
    [0.149, 0],
    [0.15, 1],
    [0.4, 2],
    [0.649, 2],
    [0.65, 3],
    [0.85, 4],
    [1, 4],
  ])("shows the egg with its cracks at progress %s: %s on", (progress, shown) => {
    const { container } = draw({ ...hatched, stage: "egg", progress });
    expect(container.querySelector(".actor")).toBeNull();
    expect(container.querySelector("g[transform='translate(174 252) scale(0.82)'] .egg-wrap .egg .shell")).not.toBeNull();
    const cracks = [...container.querySelectorAll(".egg .cracks path")];
    expect(cracks).toHaveLength(4);
    expect(cracks.filter((path) => path.classList.contains("on"))).toHaveLength(shown);
  });

  it("is one image named by its label, with the room behind", () => {
    const { svg } = draw(hatched);
    expect(svg().getAttribute("role")).toBe("img");
    expect(svg().getAttribute("aria-label")).toBe("Dino adlı dinozor");
    expect(svg().getAttribute("viewBox")).toBe("0 0 520 340");
    expect(svg().querySelector(".room image")?.getAttribute("width")).toBe("520");
  });

  it("lights the lamp for a focused pet, which studies; any other mood leaves it dark", () => {
    const focused = draw({ ...hatched, mood: "focused" });
    expect(focused.svg().querySelector(".lamp")!.classList.contains("on")).toBe(true);
    expect(focused.actor()!.dataset.action).toBe("study");
    focused.unmount();
    for (const mood of ["happy", "sad", "sleepy", "relaxed"]) {
      const { svg, unmount } = draw({ ...hatched, mood });
      expect(svg().querySelector(".lamp")!.classList.contains("on")).toBe(false);
      unmount();
    }
  });

  it("places the actor through its style properties and attributes", () => {
    const { actor } = draw(hatched);
    const el = actor()!;
    expect(el.style.getPropertyValue("--ax")).toBe("174px");
    expect(el.style.getPropertyValue("--ay")).toMatch(/^261\.8\d*px$/);
    expect(el.style.getPropertyValue("--dur")).toBe("600ms");
    expect(el.dataset).toMatchObject({ action: "sad", dir: "right", pose: "sit" });
    expect(el.querySelector(":scope > .hop > g[transform='scale(0.9)'] > .dino")).not.toBeNull();
  });

  it("plays a requested script, stands on the floor and sits again", () => {
    const { actor } = draw(hatched);
    requestPlay("stretch");
    tick(0);
    expect(actor()!.dataset).toMatchObject({ action: "hop", pose: "stand" });
    tick(450);
    expect(actor()!.dataset.action).toBe("stretch");
    tick(4000);
    expect(actor()!.dataset).toMatchObject({ action: "sad", pose: "sit" });
  });

  it("plays nothing for the egg or for a name that is no script", () => {
    const egg = draw({ ...hatched, stage: "egg" });
    requestPlay("celebrate");
    tick(5000);
    expect(egg.actor()).toBeNull();
    egg.unmount();
    const { actor } = draw(hatched);
    requestPlay("moonwalk");
    tick(0);
    expect(actor()!.dataset.action).toBe("sad");
  });

  it("stops listening for requests once unmounted", () => {
    const remove = vi.spyOn(window, "removeEventListener");
    const { unmount } = draw(hatched);
    unmount();
    expect(remove).toHaveBeenCalledWith(DINO_PLAY_EVENT, expect.any(Function));
  });

  it("puts its motions on the page clock, which runs faster while a script plays", () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const { unmount } = draw(hatched);
    expect(pageClock().rate()).toBe(clockRates.rest);
    requestPlay("stretch");
    tick(0);
    expect(pageClock().rate()).toBe(clockRates.script);
    tick(4300 + 50);
    expect(pageClock().rate()).toBe(clockRates.rest);
    unmount();
    expect(pageClock().rate()).toBe(0);
  });

  it("pauses while the document is hidden", () => {
    const hidden = vi.spyOn(document, "hidden", "get").mockReturnValue(true);
    const { svg } = draw(hatched);
    expect(svg().classList.contains("dino-paused")).toBe(true);
    hidden.mockReturnValue(false);
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(svg().classList.contains("dino-paused")).toBe(false);
  });

  it("keeps no paper plane without motion, where it could never fly off", () => {
    const listeners = new Set<() => void>();
    const query = { matches: false, addEventListener: (_: string, f: () => void) => listeners.add(f), removeEventListener: () => {} };
    vi.spyOn(window, "matchMedia").mockReturnValue(query as unknown as MediaQueryList);
    const { svg } = draw({ ...hatched, mood: "happy" });
    requestPlay("plane");
    tick(450 + 1100 + 1900);
    expect(svg().querySelector(".plane-fly")).not.toBeNull();
    query.matches = true;
    act(() => listeners.forEach((listener) => listener()));
    expect(svg().querySelector(".plane-fly")).toBeNull();
    requestPlay("plane");
    tick(450 + 1100 + 1900);
    expect(svg().querySelector(".actor")!.getAttribute("data-action")).toBe("throw");
    expect(svg().querySelector(".plane-fly")).toBeNull();
  });

  it("removes the paper plane when its flight ends or is cut short", () => {
    const { svg } = draw({ ...hatched, mood: "happy" });
    const plane = () => svg().querySelector(".plane-fly");
    for (const end of ["animationend", "animationcancel"]) {
      requestPlay("plane");
      tick(450 + 1100 + 1900);
      expect(plane()).not.toBeNull();
      fireEvent(plane()!, new Event(end, { bubbles: true }));
      expect(plane()).toBeNull();
      tick(4000);
    }
  });
});
