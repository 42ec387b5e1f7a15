import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/preact";
import { useState } from "preact/hooks";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api";
import { TextProvider } from "../../i18n";
import type { AppState } from "../../state";
import { makeProfile, makeState } from "../../test/fixtures";
import { OnboardingWizard } from "./OnboardingWizard";

const fresh = (overrides: Parameters<typeof makeState>[0] = {}) =>
  makeState({ ...overrides, settings: { onboarded: false, language: "en", ...overrides.settings } });

// Stands in for the application root: one state, replaced by each answer.
let current: AppState;
let setStateSpy: ReturnType<typeof vi.fn<(state: AppState) => void>>;
function Root({ initial }: { initial: AppState }) {
  const [state, setState] = useState(initial);
  current = state;
  const set = (next: AppState) => {
    setStateSpy(next);
    setState(next);
  };
  return (
    <TextProvider language={state.settings.language}>
      <OnboardingWizard state={state} setState={set} />
    </TextProvider>
  );
}

const show = async (state = fresh()) => {
  render(<Root initial={state} />);
  await act(async () => {});
};
const click = async (name: string | RegExp) => {
  fireEvent.click(screen.getByRole("button", { name }));
  await act(async () => {});
};
const goToStep = async (step: number) => {
  for (let n = 1; n < step; n++) await click(n === 1 ? "Get started" : "Continue");
};
const buttons = () => [...document.querySelectorAll(".wiz-nav button")].map((b) => b.textContent);
const heading = () => screen.getByRole("heading", { level: 1 }).textContent;
const alertText = () => screen.queryByRole("alert")?.textContent ?? null;

beforeEach(() => {
  setStateSpy = vi.fn<(state: AppState) => void>();
  vi.spyOn(api, "getBrowsers").mockResolvedValue({ defaultProgId: "", defaultName: "", installed: [] });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("onboarding wizard: steps", () => {
  it.each<[number, string, string | null, number, string[]]>([
    [1, "Welcome to Vornelix", "1 / 4", 1, ["Get started"]],
    [2, "Which apps should be blocked?", "2 / 4", 2, ["Back", "Skip", "Continue"]],
    [3, "Which sites should be blocked?", "3 / 4", 3, ["Back", "Skip", "Continue"]],
    [4, "Browser extension", "4 / 4", 4, ["Back", "Skip", "Continue"]],
    [5, "You're set", null, 0, []],
  ])("step %d reads %j with progress %j, %d marks done and buttons %j", async (step, title, progress, done, nav) => {
    await show();
    await goToStep(step);
    expect(heading()).toBe(title);
    const strip = document.querySelector(".wiz-progress");
    expect(strip?.getAttribute("aria-label") ?? null).toBe(progress);
    if (strip) {
      expect(strip.children).toHaveLength(4);
      expect(strip.querySelectorAll(".done")).toHaveLength(done);
    }
    expect(buttons()).toEqual(nav);
    expect(document.querySelector(".wiz-brand")!.textContent).toBe("Vornelix");
  });

  it("goes back a step, and skip moves on like the forward button", async () => {
    await show();
    await click("Get started");
    await click("Skip");
    expect(heading()).toBe("Which sites should be blocked?");
    await click("Back");
    await click("Back");
    expect(heading()).toBe("Welcome to Vornelix");
  });

  it("choosing English turns the wizard English at once and stays on the welcome step", async () => {
    const setLanguage = vi
      .spyOn(api, "setLanguage")
      .mockImplementation((language) => Promise.resolve(fresh({ settings: { language } })));
    await show(fresh({ settings: { language: "tr" } }));
    expect(heading()).toBe("Vornelix'a hoş geldin");
    const group = screen.getByRole("radiogroup", { name: "Dil" });
    fireEvent.click(within(group).getByRole("radio", { name: "English" }));
    await act(async () => {});
    expect(setLanguage).toHaveBeenCalledExactlyOnceWith("en");
    expect(heading()).toBe("Welcome to Vornelix");
    expect(within(screen.getByRole("radiogroup", { name: "Language" })).getAllByRole("radio").map((r) => r.textContent)).toEqual([
      "Türkçe",
      "English",
    ]);
    expect(buttons()).toEqual(["Get started"]);
  });
});

describe("onboarding wizard: choices", () => {
  const profiles = [makeProfile(), makeProfile({ id: "p2", enabledAppPresets: ["discord"], enabledSitePresets: ["social"] })];

  it.each<[string, number, "setAppPreset" | "setSitePreset", string[], string, string]>([
    ["programs", 2, "setAppPreset", ["Steam", "Discord"], "Discord", "steam"],
    ["sites", 3, "setSitePreset", ["YouTube", "Sosyal medya"], "Sosyal medya", "youtube"],
  ])("%s: every preset as a tile, the active profile's switched on; a switch stores its preset", async (_, step, method, names, on, toggled) => {
    const spy = vi.spyOn(api, method).mockResolvedValue(fresh());
    await show(fresh({ settings: { profiles, activeProfile: "p2" } }));
    await goToStep(step);
    const switches = screen.getAllByRole("switch");
    expect(switches.map((s) => s.getAttribute("aria-label"))).toEqual(names);
    expect(switches.filter((s) => s.getAttribute("aria-checked") === "true").map((s) => s.getAttribute("aria-label"))).toEqual([on]);
    fireEvent.click(switches[0]);
    await act(async () => {});
    expect(spy).toHaveBeenCalledExactlyOnceWith(toggled, true);
    expect(setStateSpy).toHaveBeenCalledTimes(1);
  });

  it("a refused preset switch shows nothing and stays as stored", async () => {
    vi.spyOn(api, "setAppPreset").mockRejectedValue("refused");
    await show();
    await goToStep(2);
    fireEvent.click(screen.getAllByRole("switch")[0]);
    await act(async () => {});
    expect(alertText()).toBeNull();
    expect(screen.getAllByRole("switch")[0].getAttribute("aria-checked")).toBe("false");
    expect(setStateSpy).not.toHaveBeenCalled();
  });

  it("the extension step shows the guide until a reload brings connections, then their browsers", async () => {
    await show();
    await goToStep(4);
    expect(document.querySelector(".guide")).not.toBeNull();
    cleanup();
    await show(fresh({ bridge: { connections: [{ browser: "Chrome", lastSeenMs: 1 }, { browser: "Firefox", lastSeenMs: 2 }] } }));
    await goToStep(4);
    expect(document.querySelector(".guide")).toBeNull();
    const line = document.querySelector("p.status.ok")!;
    expect(line.textContent).toBe("Connected: Chrome, Firefox");
    expect(line.querySelector("svg")!.getAttribute("width")).toBe("20");
  });

  it("the companion switch keeps the stored timing", async () => {
    const companion = vi.spyOn(api, "setCompanion").mockResolvedValue(fresh({ settings: { companionEnabled: false } }));
    await show(fresh({ settings: { companionEnabled: true, companionWhen: "always" } }));
    await goToStep(5);
    fireEvent.click(screen.getByRole("switch", { name: "Dino on the desktop" }));
    await act(async () => {});
    expect(companion).toHaveBeenCalledExactlyOnceWith(false, "always");
    expect(screen.getByRole("switch", { name: "Dino on the desktop" }).getAttribute("aria-checked")).toBe("false");
  });
});

describe("onboarding wizard: finishing", () => {
  const onboarded = fresh({ settings: { onboarded: true } });
  const running = fresh({ settings: { onboarded: true }, session: { running: true, kind: "quick", phase: "focus" } });

  it("the first-session button stores the flag, then starts a quick 25-minute session, and hands on the last answer", async () => {
    const order: string[] = [];
    vi.spyOn(api, "setOnboarded").mockImplementation(async (done) => (order.push(`onboarded ${done}`), onboarded));
    vi.spyOn(api, "startSession").mockImplementation(async (...args) => (order.push(`start ${args.join(" ")}`), running));
    await show();
    await goToStep(5);
    await click("Start a 25 minute session");
    expect(order).toEqual(["onboarded true", "start false 25 5"]);
    expect(setStateSpy).toHaveBeenCalledExactlyOnceWith(running);
  });

  it("the go-to-app button only stores the flag", async () => {
    vi.spyOn(api, "setOnboarded").mockResolvedValue(onboarded);
    const start = vi.spyOn(api, "startSession");
    await show();
    await goToStep(5);
    await click("Go to the app");
    expect(start).not.toHaveBeenCalled();
    expect(setStateSpy).toHaveBeenCalledExactlyOnceWith(onboarded);
  });

  it.each<[string, boolean]>([
    ["the flag is refused", false],
    ["the session is refused", true],
  ])("when %s, shows the text verbatim and sets no state; the next try clears it", async (_, flagStored) => {
    const setOnboarded = vi.spyOn(api, "setOnboarded");
    if (flagStored) setOnboarded.mockResolvedValue(onboarded);
    else setOnboarded.mockRejectedValueOnce("Ayarlar kaydedilemedi").mockResolvedValue(onboarded);
    const start = vi.spyOn(api, "startSession").mockRejectedValue("Oturum zaten sürüyor");
    await show();
    await goToStep(5);
    await click("Start a 25 minute session");
    expect(alertText()).toBe(flagStored ? "Oturum zaten sürüyor" : "Ayarlar kaydedilemedi");
    expect(start).toHaveBeenCalledTimes(flagStored ? 1 : 0);
    expect(setStateSpy).not.toHaveBeenCalled();
    expect(heading()).toBe("You're set");

    start.mockResolvedValue(running);
    let hold: () => void = () => {};
    setOnboarded.mockImplementation(() => new Promise((resolve) => (hold = () => resolve(onboarded))));
    fireEvent.click(screen.getByRole("button", { name: "Start a 25 minute session" }));
    expect(alertText()).toBeNull();
    await act(async () => hold());
    await vi.waitFor(() => expect(current).toBe(running));
  });
});
