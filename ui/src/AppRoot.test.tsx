import { act, cleanup, render } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "./api";
import { AppRoot, DINO_PLAY, RELOAD_EVENTS, RELOAD_INTERVAL_MS } from "./AppRoot";
import { hueOffset } from "./pet/hue";
import { installFakeNative, uninstallFakeNative, type FakeNative } from "./test/fakeNative";
import { makeState } from "./test/fixtures";
import type { AppState } from "./state";

let fake: FakeNative;

/** Lets pending answers and effects run, moving the fake clock by `ms`. */
const pass = (ms = 0) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

// Walks the wizard's four numbered steps and presses its go-to-app button.
async function goToApp(container: Element) {
  for (let step = 1; step <= 4; step++) {
    (container.querySelector(".wiz-nav .btn.primary") as HTMLButtonElement).click();
    await pass();
  }
  (container.querySelector(".wizard .btn.lg:not(.primary)") as HTMLButtonElement).click();
  await pass();
}

function start(state: AppState = makeState()) {
  fake = installFakeNative(window, { state });
  return render(<AppRoot />);
}

beforeEach(() => {
  vi.useFakeTimers();
  const root = document.documentElement;
  root.removeAttribute("data-theme");
  root.removeAttribute("lang");
  root.style.removeProperty("--dino-hue");
});

afterEach(async () => {
  cleanup();
  await vi.advanceTimersByTimeAsync(0);
  vi.useRealTimers();
  uninstallFakeNative(window);
});

describe("AppRoot reloads", () => {
  it("loads at start, on each of the four events and every 10 seconds", async () => {
    start();
    await pass();
    expect(fake.callsOf("get_state")).toHaveLength(1);
    expect(RELOAD_EVENTS.map((event) => fake.listenerCount(event))).toEqual([1, 1, 1, 1]);

    for (const [i, event] of RELOAD_EVENTS.entries()) {
      fake.emit(event, null);
      await pass();
      expect(fake.callsOf("get_state")).toHaveLength(2 + i);
    }
    fake.emit("blocked", { name: "x", kind: "site", ruleId: "x.com" });
    await pass();
    expect(fake.callsOf("get_state")).toHaveLength(5);

    await pass(9_999);
    expect(fake.callsOf("get_state")).toHaveLength(5);
    await pass(1);
    expect(fake.callsOf("get_state")).toHaveLength(6);
    await pass(20_000);
    expect(fake.callsOf("get_state")).toHaveLength(8);
  });

  it.each([
    ["celebrate", ["celebrate"]],
    ["hatched", []],
    ["levelup", []],
  ])("dino-event %s dispatches dino:play only for celebrate", async (kind, expected) => {
    start();
    await pass();
    const played: unknown[] = [];
    const onPlay = (event: Event) => played.push((event as CustomEvent).detail);
    window.addEventListener(DINO_PLAY, onPlay);
    fake.emit("dino-event", { kind, level: 1 });
    await pass();
    window.removeEventListener(DINO_PLAY, onPlay);
    expect(played).toEqual(expected);
    expect(fake.callsOf("get_state")).toHaveLength(2);
  });

  it("keeps the last state when a reload fails, and shows only the frame before the first answer", async () => {
    fake = installFakeNative(window, { state: makeState(), reject: { get_state: "kaput" } });
    const { container } = render(<AppRoot />);
    await pass();
    expect(container.querySelector(".app")?.childElementCount).toBe(0);
    expect(container.querySelector(".error")).toBeNull();

    fake.answerWith("get_state", makeState({ settings: { language: "en" } }));
    fake.emit("pet-changed", null);
    await pass();
    expect(container.querySelector("nav")).not.toBeNull();

    fake.rejectWith("get_state", "kaput");
    fake.emit("pet-changed", null);
    await pass();
    expect(container.querySelector("nav")).not.toBeNull();
    expect(document.documentElement.lang).toBe("en");
    expect(container.textContent).not.toContain("kaput");
  });

  it("takes the answer that arrives last, even when its request was sent first", async () => {
    fake = installFakeNative(window, { state: makeState() });
    fake.hold("get_state");
    render(<AppRoot />);
    await pass();
    fake.emit("session-changed", null);
    await pass();
    const [first, second] = fake.held;
    second!.resolve(makeState({ settings: { language: "en" } }));
    await pass();
    expect(document.documentElement.lang).toBe("en");
    first!.resolve(makeState({ settings: { language: "tr" } }));
    await pass();
    expect(document.documentElement.lang).toBe("tr");
  });

  it.each([
    ["answered", true],
    ["failed", false],
  ])("takes over a first read asked before mounting (%s) and asks no second time", async (_, answered) => {
    fake = installFakeNative(window, { state: makeState({ settings: { language: "en" } }) });
    fake.hold("get_state");
    const first = api.getState();
    const { container } = render(<AppRoot first={first} />);
    await pass();
    expect(fake.callsOf("get_state")).toHaveLength(1);
    expect(container.querySelector("nav")).toBeNull();

    if (answered) fake.held[0]!.resolve(makeState({ settings: { language: "en" } }));
    else fake.held[0]!.reject("kaput");
    await pass();
    expect(fake.callsOf("get_state")).toHaveLength(1);
    expect(container.querySelector("nav") !== null).toBe(answered);
    expect(container.textContent).not.toContain("kaput");

    // A failed first read is made good by the next reload.
    await pass(RELOAD_INTERVAL_MS);
    expect(fake.callsOf("get_state")).toHaveLength(2);
    fake.held[1]!.resolve(makeState({ settings: { language: "en" } }));
    await pass();
    expect(container.querySelector("nav")).not.toBeNull();
    expect(document.documentElement.lang).toBe("en");
  });

  it("removes its listeners and stops the interval when unmounted", async () => {
    const { unmount } = start();
    await pass();
    unmount();
    await pass(100); // the view library runs effect clean-ups after the next frame
    expect(fake.listenerCount()).toBe(0);
    expect(fake.callsOf("plugin:event|unlisten")).toHaveLength(fake.callsOf("plugin:event|listen").length);
    await pass(30_000);
    expect(fake.callsOf("get_state")).toHaveLength(1);
  });

  it("removes a listener whose registration completes after unmount", async () => {
    fake = installFakeNative(window, { state: makeState() });
    fake.hold("plugin:event|listen");
    const { unmount } = render(<AppRoot />);
    await pass();
    unmount();
    for (const call of fake.held) call.resolve(null);
    await pass();
    expect(fake.listenerCount()).toBe(0);
  });
});

describe("AppRoot and the document", () => {
  const root = () => document.documentElement;

  it("writes the theme and the language, and removes data-theme for system", async () => {
    start(makeState({ settings: { theme: "dark", language: "en" } }));
    await pass();
    expect(root().getAttribute("data-theme")).toBe("dark");
    expect(root().lang).toBe("en");

    fake.setState(makeState({ settings: { theme: "system", language: "de" } }));
    fake.emit("pet-changed", null);
    await pass();
    expect(root().hasAttribute("data-theme")).toBe(false);
    expect(root().lang).toBe("de");

    fake.setState(makeState({ settings: { theme: "light" } }));
    fake.emit("pet-changed", null);
    await pass();
    expect(root().getAttribute("data-theme")).toBe("light");
    expect(root().lang).toBe("tr");
  });

  it("touches neither theme nor language before the first state", async () => {
    fake = installFakeNative(window, { state: makeState({ settings: { theme: "dark" } }) });
    fake.hold("get_state");
    render(<AppRoot />);
    await pass();
    expect(root().hasAttribute("data-theme")).toBe(false);
    expect(root().hasAttribute("lang")).toBe(false);
  });

  it.each([
    ["red", `${hueOffset("red")}deg`],
    ["blue", "0deg"],
    ["chartreuse", "0deg"],
  ])("sets --dino-hue for the colour %s", async (color, hue) => {
    fake = installFakeNative(window, { state: makeState({ pet: { color } }) });
    fake.hold("get_state");
    render(<AppRoot />);
    await pass();
    expect(root().style.getPropertyValue("--dino-hue")).toBe("0deg");
    fake.held[0]!.resolve(makeState({ pet: { color } }));
    await pass();
    expect(root().style.getPropertyValue("--dino-hue")).toBe(hue);
  });

  it.each([
    ["en", "Time to focus"],
    ["tr", "Quor zamanı"],
    ["fr", "Quor zamanı"],
  ])("language %s gives the splash subtitle %s", async (language, subtitle) => {
    const { container } = start(makeState({ settings: { language } }));
    await pass();
    expect(container.querySelector(".splash-sub")?.textContent).toBe(subtitle);
  });

  it("shows the onboarding screen until onboarded, then the layout on home", async () => {
    const { container } = start(makeState({ settings: { onboarded: false } }));
    await pass();
    expect(container.querySelector(".wizard")).not.toBeNull();
    expect(container.querySelector(".sidebar")).toBeNull();
    await goToApp(container);
    expect(fake.callsOf("set_onboarded")).toEqual([{ name: "set_onboarded", args: { done: true } }]);
    expect(container.querySelector(".wizard")).toBeNull();
    expect(container.querySelector(".nav-item.on")).toBe(container.querySelector(".nav-item"));
  });

  it("shows a refused onboarding's text exactly as the native side wrote it", async () => {
    const text = "Error: Ayarlar yazılamadı: izin yok";
    fake = installFakeNative(window, {
      state: makeState({ settings: { onboarded: false } }),
      reject: { set_onboarded: text },
    });
    const { container } = render(<AppRoot />);
    await pass();
    await goToApp(container);
    const line = container.querySelector(".error[role=alert]");
    expect(line?.textContent).toBe(text);
    expect(container.querySelector(".wizard")).not.toBeNull();
  });
});

describe("Splash", () => {
  function mockReducedMotion(reduce: boolean) {
    vi.spyOn(window, "matchMedia").mockImplementation(
      (query: string) => ({ matches: reduce && query.includes("reduce"), media: query }) as MediaQueryList,
    );
  }
  afterEach(() => vi.restoreAllMocks());

  it("shows for 1300 ms, fades for 450 ms, then goes, whether or not a state came", async () => {
    mockReducedMotion(false);
    fake = installFakeNative(window, { state: makeState() });
    fake.hold("get_state");
    const { container } = render(<AppRoot />);
    await pass(1_299);
    expect(container.querySelector(".splash")?.className).toBe("splash");
    await pass(1);
    expect(container.querySelector(".splash")?.className).toBe("splash out");
    await pass(449);
    expect(container.querySelector(".splash")).not.toBeNull();
    await pass(1);
    expect(container.querySelector(".splash")).toBeNull();
  });

  it("with reduced motion leaves after 450 ms without a fade", async () => {
    mockReducedMotion(true);
    const { container } = start();
    await pass(449);
    expect(container.querySelector(".splash")?.className).toBe("splash");
    await pass(1);
    expect(container.querySelector(".splash")).toBeNull();
  });

  it("is the last element, hidden from assistive technology, with the logo at 132 px", async () => {
    mockReducedMotion(false);
    const { container } = start();
    await pass();
    const splash = container.lastElementChild!;
    expect(splash.className).toBe("splash");
    expect(splash.getAttribute("aria-hidden")).toBe("true");
    expect(splash.querySelector(".splash-mark img.logo")?.getAttribute("width")).toBe("132");
    expect(splash.querySelector(".splash-word")?.textContent).toBe("Vornelix");
  });
});
