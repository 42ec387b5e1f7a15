import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TextProvider } from "../../i18n";
import type { AppState } from "../../state";
import { installFakeNative, uninstallFakeNative, type FakeNative } from "../../test/fakeNative";
import { makeProfile, makeState, runningSession } from "../../test/fixtures";
import { HomePage } from "./HomePage";
import { blockCounts, startArguments } from "./sessionStart";

const NOW = Date.UTC(2026, 11, 14, 10, 0, 0);
let native: FakeNative;

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  cleanup();
  uninstallFakeNative(window);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const en = (overrides: Parameters<typeof makeState>[0] = {}) =>
  makeState({ ...overrides, settings: { language: "en", ...overrides.settings } });

function show(state: AppState) {
  native = installFakeNative(window, { state });
  const setState = vi.fn();
  const view = (current: AppState) => (
    <TextProvider language={current.settings.language}>
      <HomePage state={current} setState={setState} />
    </TextProvider>
  );
  const result = render(view(state));
  return { ...result, setState, rerender: (next: AppState) => result.rerender(view(next)) };
}

// Lets every pending answer of the fake native side arrive.
const flush = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
const tick = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe("starting a session", () => {
  it.each([
    [{ length: 25, customText: "40", pomodoro: false }, { pomodoro: false, focusMin: 25, breakMin: 5 }],
    [{ length: 90, customText: "40", pomodoro: true }, { pomodoro: true, focusMin: 90, breakMin: 5 }],
    [{ length: "custom", customText: "40", pomodoro: false }, { pomodoro: false, focusMin: 40, breakMin: 5 }],
    [{ length: "custom", customText: "600", pomodoro: true }, { pomodoro: true, focusMin: 600, breakMin: 5 }],
    [{ length: "custom", customText: "", pomodoro: false }, { pomodoro: false, focusMin: 0, breakMin: 5 }],
    [{ length: "custom", customText: "12.5", pomodoro: false }, { pomodoro: false, focusMin: 12.5, breakMin: 5 }],
  ] as const)("%j sends %j", (choice, args) => {
    expect(startArguments(choice)).toEqual(args);
  });

  it("sends the custom minutes as typed, with the break of 5, and shows a refusal verbatim", async () => {
    const refusal = "Focus must be 1 to 600 min and break 1 to 120 min";
    show(en());
    native.rejectWith("start_session", refusal);
    fireEvent.click(screen.getByRole("radio", { name: "Custom" }));
    const field = screen.getByLabelText("Minutes") as HTMLInputElement;
    expect(field.value).toBe("40");
    fireEvent.input(field, { target: { value: "601" } });
    fireEvent.click(screen.getByRole("switch", { name: "Pomodoro" }));
    expect(screen.getByText("A 5 min break after each round. Blocks lift during breaks.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Start focus" }));
    await flush();
    expect(native.callsOf("start_session").map((call) => call.args)).toEqual([{ pomodoro: true, focusMin: 601, breakMin: 5 }]);
    expect(screen.getByRole("alert").textContent).toBe(refusal);
    fireEvent.input(field, { target: { value: "" } });
    expect(field.value).toBe("");
    fireEvent.click(screen.getByRole("button", { name: "Start focus" }));
    expect(screen.queryByRole("alert")).toBeNull();
    await flush();
    expect(native.callsOf("start_session")[1]!.args).toEqual({ pomodoro: true, focusMin: 0, breakMin: 5 });
  });

  it("counts each preset once and the profile's own entries, and warns when nothing is blocked", () => {
    const profile = makeProfile({
      enabledAppPresets: ["steam"],
      customApps: [{ id: "a", name: "Game", exe: "game.exe", pathContains: null, path: null }],
      enabledSitePresets: ["youtube", "social"],
      customSites: ["reddit.com"],
    });
    expect(blockCounts(en({ settings: { profiles: [profile] } }))).toEqual({ apps: 2, sites: 3 });
    const { rerender } = show(en({ settings: { profiles: [profile] } }));
    expect(screen.getByText("2 apps and 3 sites will be blocked")).toBeTruthy();
    rerender(en());
    expect(screen.getByText(/Nothing selected to block yet/)).toBeTruthy();
    expect(screen.queryByRole("combobox")).toBeNull();
  });

  it("offers the profiles when there are several and snaps back after a refusal", async () => {
    const state = en({ settings: { profiles: [makeProfile(), makeProfile({ id: "work", name: "Work" })], activeProfile: "default" } });
    const { setState } = show(state);
    const list = screen.getByRole("combobox") as HTMLSelectElement;
    expect([...list.options].map((o) => o.textContent)).toEqual(["General", "Work"]);
    native.rejectWith("set_active_profile", "A session is running");
    fireEvent.change(list, { target: { value: "work" } });
    await flush();
    expect(native.callsOf("set_active_profile")[0]!.args).toEqual({ id: "work" });
    expect(setState).not.toHaveBeenCalled();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(list.value).toBe("default");
  });
});

describe("a running session", () => {
  const running = (overrides: Parameters<typeof makeState>[0] = {}) =>
    en({ ...overrides, session: runningSession(NOW - 5 * 60_000, overrides.session) });

  it("counts down in the ring and empties it once the end has passed", () => {
    show(running());
    expect(document.querySelector(".timer")!.textContent).toBe("20:00");
    expect(document.querySelector(".phase")!.textContent).toBe("Focus");
    expect(document.querySelector(".ring-inner .muted")!.textContent).toBe("General");
    tick(20 * 60_000 + 5_000);
    expect(document.querySelector(".timer")!.textContent).toBe("00:00");
    expect(document.querySelector(".arc")!.getAttribute("stroke-dashoffset")).toBe(document.querySelector(".arc")!.getAttribute("stroke-dasharray"));
  });

  it.each([
    ["pomodoro", { kind: "pomodoro", cycle: 3 }, "Round 3  |  General"],
    ["scheduled", { kind: "scheduled", label: "Mornings" }, "Schedule: Mornings  |  General"],
  ] as const)("names the %s session's round or rule beside the profile", (_, session, line) => {
    show(en({ session: runningSession(NOW, session) }));
    expect(document.querySelector(".ring-inner .muted")!.textContent).toBe(line);
  });

  it.each([
    [false, "focus", true],
    [false, "break", true],
    [true, "break", true],
    [true, "focus", false],
  ] as const)("strict mode %s in a %s phase: stop button %s", (strict, phase, stop) => {
    show(running({ settings: { strictMode: strict }, session: { phase } }));
    expect(screen.queryByRole("button", { name: "Stop" }) !== null).toBe(stop);
    expect(screen.queryByRole("button", { name: "Emergency exit" }) !== null).toBe(!stop);
    expect(document.querySelector(".ring")!.classList.contains("break")).toBe(phase === "break");
  });

  it("shows the grace notice with the seconds left, and drops it once the time has passed", () => {
    show(running({ grace: { names: ["Steam", "Discord"], untilMs: NOW + 9_500 } }));
    expect(screen.getByRole("alert").textContent).toBe("Steam, Discord is open. Save your work: it will be closed in 10 s.");
    tick(1_000);
    expect(screen.getByRole("alert").textContent).toMatch(/closed in 9 s/);
    tick(9_000);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("closes the emergency panel when the session stops running, without cancelling the request", async () => {
    const state = running({ settings: { strictMode: true } });
    const { rerender } = show(state);
    native.answerWith("request_emergency_exit", { phrase: "I give up", readyAtMs: NOW + 60_000 });
    fireEvent.click(screen.getByRole("button", { name: "Emergency exit" }));
    await flush();
    expect(screen.getByText("Time left to wait: 60 s")).toBeTruthy();
    rerender(en());
    expect(screen.queryByText(/Time left to wait/)).toBeNull();
    expect(native.callsOf("cancel_emergency_exit")).toEqual([]);
    rerender(state);
    expect(screen.getByRole("button", { name: "Emergency exit" })).toBeTruthy();
  });
});

describe("recent blocks", () => {
  it("keeps the eight newest lines, newest first, and stops listening when left", async () => {
    const { unmount } = show(en());
    await flush();
    expect(screen.getByText("Nothing has been blocked yet.")).toBeTruthy();
    for (let i = 1; i <= 9; i++) act(() => native.emit("blocked", { name: `site${i}.com`, kind: "site" }));
    const lines = [...document.querySelectorAll(".list li")].map((li) => li.textContent!.replace(/^.*?  /, ""));
    expect(lines).toEqual([9, 8, 7, 6, 5, 4, 3, 2].map((i) => `site${i}.com blocked`));
    expect(native.listenerCount("blocked")).toBe(1);
    unmount();
    tick(100); // effect clean-ups run after the next frame
    await flush();
    expect(native.listenerCount("blocked")).toBe(0);
  });

  it("lets go of a listener whose registration completes after the screen was left", async () => {
    const { unmount } = show(en());
    unmount();
    tick(100);
    await flush();
    expect(native.listenerCount("blocked")).toBe(0);
    expect(native.callsOf("plugin:event|unlisten")).toHaveLength(1);
  });

  it("keeps each line in the language it was made in", async () => {
    const { rerender } = show(en());
    await flush();
    act(() => native.emit("blocked", { name: "steam.exe", kind: "app" }));
    rerender(makeState());
    act(() => native.emit("blocked", { name: "x.com", kind: "site" }));
    const lines = [...document.querySelectorAll(".list li")].map((li) => li.textContent!.replace(/^.*?  /, ""));
    expect(lines).toEqual(["x.com engellendi", "steam.exe blocked"]);
  });
});

