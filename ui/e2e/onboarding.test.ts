import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { FakeNativeConfig } from "../src/test/fakeNative";
import { makeState } from "../src/test/fixtures";
import type { AppState } from "../src/state";
import { fake, launchBrowser, screenshot, splashGone, withFakeNative } from "./browser";
import { builtPage, servePage, type PageServer } from "./pageServer";

let browser: Browser;
let server: PageServer;
let dispose: () => void;
let context: BrowserContext | undefined;
let problems: string[] = [];

// The wizard stands instead of the main layout, so the page is opened here
// rather than on a screen of the layout.

beforeAll(async () => {
  const built = await builtPage();
  dispose = built.dispose;
  server = await servePage(built.dir);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
  dispose?.();
});
afterEach(async () => {
  await context?.close();
  context = undefined;
});

async function open(config: FakeNativeConfig, dark = false): Promise<Page> {
  context = await browser.newContext({ viewport: { width: 1000, height: 860 }, colorScheme: dark ? "dark" : "light", reducedMotion: "reduce" });
  const page = await context.newPage();
  problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await withFakeNative(page, config);
  await page.goto(server.url);
  await splashGone(page);
  return page;
}

const newUser = (theme = "light") => makeState({ settings: { onboarded: false, language: "tr", theme } });
const heading = (page: Page) => page.locator(".wizard h1").textContent();
const answerWithState = async (page: Page, command: string, change: (state: AppState) => void) => {
  const state = (await page.evaluate(() => (window as unknown as { __vxFake: { state: AppState } }).__vxFake.state)) as AppState;
  change(state);
  await fake(page, "setState", [state]);
  await fake(page, "answerWith", [command, state]);
};

describe("onboarding", () => {
  it("goes from the language to the first session, storing each choice as it is made", async () => {
    const page = await open({ state: newUser(), answers: { get_browsers: { defaultProgId: "", defaultName: "", installed: [] } } });
    expect(await heading(page)).toBe("Vornelix'a hoş geldin");
    await screenshot(page, "onboarding-1-tr-light");
    await page.getByRole("radio", { name: "English" }).click();
    await expect.poll(() => heading(page)).toBe("Welcome to Vornelix");
    expect(await page.locator(".wiz-progress").getAttribute("aria-label")).toBe("1 / 4");
    await screenshot(page, "onboarding-1-light");

    await page.getByRole("button", { name: "Get started" }).click();
    expect(await heading(page)).toBe("Which apps should be blocked?");
    await answerWithState(page, "set_app_preset", (s) => s.settings.profiles[0]!.enabledAppPresets.push("steam"));
    await page.getByRole("switch", { name: "Steam" }).click();
    await expect.poll(() => page.getByRole("switch", { name: "Steam" }).getAttribute("aria-checked")).toBe("true");
    expect(((await fake(page, "callsOf", ["set_app_preset"])) as { args: unknown }[]).map((c) => c.args)).toEqual([{ id: "steam", enabled: true }]);
    await screenshot(page, "onboarding-2-light");

    await page.getByRole("button", { name: "Skip" }).click();
    expect(await heading(page)).toBe("Which sites should be blocked?");
    await answerWithState(page, "set_site_preset", (s) => s.settings.profiles[0]!.enabledSitePresets.push("youtube"));
    await page.getByRole("switch", { name: "YouTube" }).click();
    await expect.poll(() => page.getByRole("switch", { name: "YouTube" }).getAttribute("aria-checked")).toBe("true");

    await page.getByRole("button", { name: "Continue" }).click();
    expect(await heading(page)).toBe("Browser extension");
    await page.locator(".guide").waitFor();
    await screenshot(page, "onboarding-4-guide-light");
    // A reload that brings a connection replaces the guide.
    await answerWithState(page, "get_state", (s) => (s.bridge.connections = [{ browser: "Chromium", lastSeenMs: 1 }]));
    await fake(page, "emit", ["bridge-changed", null]);
    await page.getByText("Connected: Chromium").waitFor();
    expect(await page.locator(".guide").count()).toBe(0);

    await page.getByRole("button", { name: "Continue" }).click();
    expect(await heading(page)).toBe("You're set");
    expect(await page.locator(".wiz-progress, .wiz-nav").count()).toBe(0);
    await screenshot(page, "onboarding-5-light");

    await answerWithState(page, "set_companion", (s) => (s.settings.companionEnabled = false));
    await page.getByRole("switch", { name: "Dino on the desktop" }).click();
    await expect.poll(() => page.getByRole("switch", { name: "Dino on the desktop" }).getAttribute("aria-checked")).toBe("false");
    expect(((await fake(page, "callsOf", ["set_companion"])) as { args: unknown }[]).map((c) => c.args)).toEqual([
      { enabled: false, when: "background" },
    ]);

    const refusal = "Oturum başlatılamadı: zaten bir oturum sürüyor";
    await fake(page, "rejectWith", ["start_session", refusal]);
    await page.getByRole("button", { name: "Start a 25 minute session" }).click();
    const line = page.locator(".wizard").getByRole("alert");
    await line.waitFor();
    expect(await line.textContent()).toBe(refusal);
    await screenshot(page, "onboarding-error-light");

    await answerWithState(page, "start_session", (s) => {
      s.settings.onboarded = true;
      s.session = { ...s.session, running: true, kind: "quick", phase: "focus", focusMin: 25, breakMin: 5, startedAtMs: Date.now(), phaseStartedMs: Date.now(), endsAtMs: Date.now() + 25 * 60_000 };
    });
    await page.getByRole("button", { name: "Start a 25 minute session" }).click();
    await page.locator("aside.sidebar").waitFor();
    expect(await page.locator(".nav-item.on").textContent()).toBe("Home");
    const starts = (await fake(page, "callsOf", ["start_session"])) as { args: unknown }[];
    expect(starts.map((c) => c.args)).toEqual([
      { pomodoro: false, focusMin: 25, breakMin: 5 },
      { pomodoro: false, focusMin: 25, breakMin: 5 },
    ]);
    expect(problems).toEqual([]);
  });

  it("looks right in the dark theme, and the go-to-app button only stores the flag", async () => {
    const page = await open({ state: newUser("dark"), answers: { get_browsers: { defaultProgId: "", defaultName: "", installed: [] } } });
    await screenshot(page, "onboarding-1-dark");
    for (const [name, shot] of [["Başla", "onboarding-2-dark"], ["Devam", "onboarding-3-dark"], ["Devam", "onboarding-4-dark"], ["Devam", "onboarding-5-dark"]] as const) {
      await page.getByRole("button", { name }).click();
      await screenshot(page, shot);
    }
    await page.getByRole("button", { name: "Geri" }).count().then((n) => expect(n).toBe(0));
    await page.getByRole("button", { name: "Uygulamaya git" }).click();
    await page.locator("aside.sidebar").waitFor();
    expect(await fake(page, "callsOf", ["start_session"])).toEqual([]);
    expect(problems).toEqual([]);
  });
});
