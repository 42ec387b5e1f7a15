import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { FakeNativeConfig } from "../src/test/fakeNative";
import { makeState } from "../src/test/fixtures";
import { fake, launchBrowser, screenshot, splashGone, splashTimes, watchSplash, withFakeNative } from "./browser";
import { builtPage, servePage, type PageServer } from "./pageServer";

let browser: Browser;
let server: PageServer;
let disposePage: () => void;
let context: BrowserContext | undefined;

beforeAll(async () => {
  const page = await builtPage();
  disposePage = page.dispose;
  server = await servePage(page.dir);
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  disposePage?.();
});

afterEach(async () => {
  await context?.close();
  context = undefined;
});

interface OpenOptions {
  width?: number;
  height?: number;
  reducedMotion?: "reduce" | "no-preference";
  colorScheme?: "light" | "dark";
  /** The page's clock stands still until the test runs it (`page.clock.runFor`). */
  paused?: boolean;
}

async function open(config: FakeNativeConfig, options: OpenOptions = {}): Promise<Page> {
  context = await browser.newContext({
    viewport: { width: options.width ?? 1100, height: options.height ?? 760 },
    reducedMotion: options.reducedMotion ?? "no-preference",
    colorScheme: options.colorScheme ?? "light",
  });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("response", (response) => {
    const path = new URL(response.url()).pathname;
    if (response.status() >= 400 && path !== "/favicon.ico") problems.push(`${response.status()} ${path}`);
  });
  await withFakeNative(page, config);
  await watchSplash(page);
  if (options.paused) {
    // Installed clocks run until paused; pausing a little ahead never lands in their past.
    await page.clock.install({ time: 1_000_000 });
    await page.clock.pauseAt(2_000_000);
  }
  await page.goto(server.url);
  (page as Page & { problems?: string[] }).problems = problems;
  return page;
}

const problemsOf = (page: Page) => (page as Page & { problems?: string[] }).problems ?? [];

// Walks the wizard's four numbered steps and presses its go-to-app button.
async function goToApp(page: Page) {
  for (let step = 1; step <= 4; step++) await page.locator(".wiz-nav .btn.primary").click();
  await page.locator(".wizard .btn.lg:not(.primary)").click();
}

const english = makeState({ settings: { language: "en" } });

describe("the page in a browser", () => {
  it("goes through the seven screens from the sidebar", async () => {
    const page = await open({ state: english });
    await splashGone(page);
    const items = page.locator("nav .nav-item");
    await expect.poll(() => items.count()).toBe(7);
    const labels = await items.allTextContents();
    expect(labels).toEqual(["Home", "Dino", "Apps", "Sites", "Schedule", "Statistics", "Settings"]);
    await screenshot(page, "home");

    const titles = ["Focus session", "Your dino", "Apps", "Sites", "Schedule", "Statistics", "Settings"];
    for (const [i, title] of titles.entries()) {
      await items.nth(i).click();
      await expect.poll(() => page.locator(".nav-item.on").textContent()).toBe(labels[i]);
      expect(await page.locator("[aria-current=page]").count()).toBe(1);
      await page.locator("main.content h1", { hasText: title }).waitFor();
      await screenshot(page, `screen-${i + 1}-${labels[i]!.toLowerCase()}`);
    }
    expect(problemsOf(page)).toEqual([]);
  });

  it("follows the change events: a new level reaches the pill and the store button leaves on connection", async () => {
    const page = await open({ state: english });
    await splashGone(page);
    expect(await page.locator(".level-pill").textContent()).toBe("Egg");
    expect(await page.locator(".side-ext").count()).toBe(1);

    await fake(
      page,
      "setState",
      [makeState({ settings: { language: "en" }, dino: { level: 3 }, bridge: { connections: [{ browser: "Chromium", lastSeenMs: 1 }] } })],
    );
    await fake(page, "emit", ["bridge-changed", null]);
    await expect.poll(() => page.locator(".level-pill").textContent()).toBe("Level 3");
    expect(await page.locator(".side-ext").count()).toBe(0);
    expect(await page.locator(".side-foot .ok-text").textContent()).toBe("Extension connected");
  });

  describe("themes", () => {
    const background = (page: Page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const dark = "rgb(12, 32, 35)";
    const light = "rgb(238, 244, 242)";

    it.each([
      ["dark", "light", "dark", dark],
      ["light", "dark", "light", light],
      ["system", "dark", null, dark],
      ["system", "light", null, light],
    ] as const)("theme %s on a %s system gives data-theme %s", async (theme, scheme, attribute, colour) => {
      const page = await open(
        { state: makeState({ settings: { language: "en", theme } }) },
        { colorScheme: scheme },
      );
      await splashGone(page);
      expect(await page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe(attribute);
      expect(await page.evaluate(() => document.documentElement.lang)).toBe("en");
      expect(await background(page)).toBe(colour);
      if (theme !== "system") await screenshot(page, `theme-${theme}`);
    });

    it("drops data-theme when the setting turns to system", async () => {
      const page = await open({ state: makeState({ settings: { theme: "dark" } }) }, { colorScheme: "light" });
      await splashGone(page);
      expect(await background(page)).toBe(dark);
      await fake(page, "setState", [makeState({ settings: { theme: "system" } })]);
      await fake(page, "emit", ["pet-changed", null]);
      await expect.poll(() => page.evaluate(() => document.documentElement.hasAttribute("data-theme"))).toBe(false);
      expect(await background(page)).toBe(light);
    });
  });

  describe("motion", () => {
    // Every element whose animations or transitions could still move.
    const moving = (page: Page) =>
      page.evaluate(() => {
        const seconds = (text: string) => Math.max(...text.split(",").map((part) => parseFloat(part) || 0));
        return [...document.querySelectorAll("*")]
          .filter((element) => {
            const style = getComputedStyle(element);
            const animated = style.animationName !== "none" && seconds(style.animationDuration) > 0;
            const transitioned = seconds(style.transitionDuration) > 0 && style.transitionProperty !== "none";
            return animated || transitioned;
          })
          .map((element) => `${element.tagName.toLowerCase()}.${element.getAttribute("class") ?? ""}`);
      });

    it("with reduced motion nothing animates and the splash leaves after 450 ms without fading", async () => {
      const page = await open({ state: english }, { reducedMotion: "reduce", paused: true });
      await page.clock.runFor(100);
      await page.locator(".splash").waitFor({ state: "attached" });
      await page.clock.runFor(2_000);
      await splashGone(page);
      const times = await splashTimes(page);
      expect(times.out).toBeNull();
      expect(times.gone! - times.added!).toBeGreaterThanOrEqual(440);
      expect(times.gone! - times.added!).toBeLessThan(500);
      expect(await moving(page)).toEqual([]);
      await page.locator("nav .nav-item").nth(1).click();
      expect(await moving(page)).toEqual([]);
      expect(problemsOf(page)).toEqual([]);
    });

    it("without it the splash fades from 1300 ms and leaves at 1750 ms, and the page moves", async () => {
      const page = await open({ state: english }, { paused: true });
      await page.clock.runFor(100);
      const logo = page.locator(".splash-mark img.logo");
      await logo.waitFor();
      // The layout width: the mark's pop-in scales it for 0.7 s of real time,
      // which the paused clock does not hold.
      expect(await logo.evaluate((image) => (image as HTMLElement).offsetWidth)).toBe(132);
      await page.clock.runFor(1_000);
      await screenshot(page, "splash");
      await page.clock.runFor(2_000);
      await splashGone(page);
      const times = await splashTimes(page);
      expect(times.out! - times.added!).toBeGreaterThanOrEqual(1_290);
      expect(times.out! - times.added!).toBeLessThan(1_350);
      expect(times.gone! - times.added!).toBeGreaterThanOrEqual(1_740);
      expect(times.gone! - times.added!).toBeLessThan(1_800);
      expect((await moving(page)).length).toBeGreaterThan(0);
    });
  });

  it.each([
    [760, true],
    [761, false],
  ])("at a width of %i px the sidebar collapsed is %s", async (width, collapsed) => {
    const page = await open({ state: english }, { width, height: 700 });
    await splashGone(page);
    const sidebarWidth = await page.locator("aside.sidebar").evaluate((element) => element.getBoundingClientRect().width);
    expect(sidebarWidth).toBe(collapsed ? 68 : 236);
    expect(await page.locator(".brand-name").isVisible()).toBe(!collapsed);
    expect(await page.locator(".nav-item > span").first().isVisible()).toBe(!collapsed);
    expect(await page.locator(".side-foot").isVisible()).toBe(!collapsed);
    await page.locator("nav .nav-item").nth(6).click();
    expect(await page.locator(".nav-item.on").getAttribute("aria-current")).toBe("page");
    await screenshot(page, `width-${width}`);
  });

  it("draws the logo in the brand at 40 px", async () => {
    const page = await open({ state: english });
    await splashGone(page);
    const logo = page.locator(".brand img.logo");
    await expect.poll(() => logo.evaluate((image) => (image as HTMLImageElement).naturalWidth)).toBeGreaterThan(0);
    expect(await logo.evaluate((image) => image.getBoundingClientRect().width)).toBe(40);
    expect(await logo.getAttribute("alt")).toBe("");
    expect(problemsOf(page)).toEqual([]);
  });

  it("in the companion window there is no root: no state polling, no theme, no splash", async () => {
    context = await browser.newContext({ viewport: { width: 400, height: 400 } });
    const page = await context.newPage();
    await page.addInitScript(() => {
      (window as unknown as { __QUOR_COMPANION__: boolean }).__QUOR_COMPANION__ = true;
    });
    await withFakeNative(page, { state: makeState({ settings: { theme: "dark" } }) });
    await page.goto(server.url);
    await page.waitForTimeout(500);
    const calls = (await page.evaluate(() =>
      (window as unknown as { __vxFake: { calls: { name: string }[] } }).__vxFake.calls.map((call) => call.name),
    )) as string[];
    expect(calls).not.toContain("get_state");
    expect(await page.locator(".splash, .sidebar, .wizard").count()).toBe(0);
    expect(await page.evaluate(() => document.documentElement.hasAttribute("data-theme"))).toBe(false);
  });

  it("shows a refused command's text exactly as the native side wrote it", async () => {
    const text = "Ayarlar kaydedilemedi: erişim reddedildi (os error 13)";
    const page = await open({
      state: makeState({ settings: { onboarded: false } }),
      reject: { set_onboarded: text },
    });
    await splashGone(page);
    await goToApp(page);
    const line = page.locator(".wizard .error[role=alert]");
    await line.waitFor();
    expect(await line.textContent()).toBe(text);
    await screenshot(page, "onboarding-error");

    await fake(page, "answerWith", ["set_onboarded", makeState({ settings: { onboarded: true } })]);
    await page.locator(".wizard .btn.lg:not(.primary)").click();
    await page.locator("aside.sidebar").waitFor();
    expect(await page.locator(".nav-item.on").getAttribute("aria-current")).toBe("page");
    expect(await page.locator(".error").count()).toBe(0);
  });
});
