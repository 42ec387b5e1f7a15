// Opens the built page in Chromium with a fake native side, for the page's
// flows; collects script errors and failed loads.
import type { Browser, BrowserContext, Page } from "playwright-core";
import type { FakeNativeConfig } from "../src/test/fakeNative";
import { launchBrowser, splashGone, withFakeNative } from "./browser";
import { builtPage, servePage, type PageServer } from "./pageServer";

export interface OpenOptions {
  width?: number;
  height?: number;
  dark?: boolean;
  reducedMotion?: boolean;
  /** The label of the sidebar entry to open after the splash. */
  nav?: string;
  /** Open the companion window's page instead of the main window's. */
  companion?: boolean;
  /** Let the page read and write the clipboard. */
  clipboard?: boolean;
}

export interface PetSession {
  open(config: FakeNativeConfig, options?: OpenOptions): Promise<Page>;
  problems(): string[];
  closePage(): Promise<void>;
  close(): Promise<void>;
}

export async function startPetSession(): Promise<PetSession> {
  const built = await builtPage();
  const server: PageServer = await servePage(built.dir);
  const browser: Browser = await launchBrowser();
  let context: BrowserContext | undefined;
  let problems: string[] = [];

  return {
    async open(config, options = {}) {
      await context?.close();
      context = await browser.newContext({
        viewport: { width: options.width ?? 1100, height: options.height ?? 900 },
        colorScheme: options.dark ? "dark" : "light",
        reducedMotion: options.reducedMotion === false ? "no-preference" : "reduce",
      });
      if (options.clipboard) await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
      const page = await context.newPage();
      problems = [];
      page.on("pageerror", (error) => problems.push(error.message));
      page.on("response", (response) => {
        const path = new URL(response.url()).pathname;
        if (response.status() >= 400 && path !== "/favicon.ico") problems.push(`${response.status()} ${path}`);
      });
      if (options.companion)
        await page.addInitScript(() => {
          (window as unknown as { __QUOR_COMPANION__: boolean }).__QUOR_COMPANION__ = true;
        });
      await withFakeNative(page, config);
      await page.goto(server.url);
      if (options.companion) return page;
      await splashGone(page);
      if (options.nav) await page.locator("nav .nav-item", { hasText: options.nav }).click();
      return page;
    },
    problems: () => problems,
    async closePage() {
      await context?.close();
      context = undefined;
    },
    async close() {
      await context?.close();
      await browser.close();
      await server.close();
      built.dispose();
    },
  };
}

/** Every call the page has made so far of one command, with its arguments. */
export function callsOf(page: Page, name: string): Promise<Record<string, unknown>[]> {
  return page.evaluate(
    (command) =>
      (window as unknown as { __vxFake: { callsOf(n: string): { args: Record<string, unknown> }[] } }).__vxFake
        .callsOf(command)
        .map((call) => call.args),
    name,
  );
}

/** Waits until every picture in the page has loaded (the pet's parts and the room are images). */
export async function imagesLoaded(page: Page): Promise<void> {
  await page.waitForFunction(() =>
    [...document.querySelectorAll("image, img")].every((element) => {
      if (element instanceof HTMLImageElement) return element.complete && element.naturalWidth > 0;
      return true;
    }),
  );
  // SVG <image> elements have no load flag: decode each distinct picture once.
  await page.evaluate(async () => {
    const sources = new Set(
      [...document.querySelectorAll("image")].map((element) => element.getAttribute("href") ?? "").filter(Boolean),
    );
    await Promise.all(
      [...sources].map((src) => {
        const image = new Image();
        image.src = src;
        return image.decode().catch(() => {});
      }),
    );
  });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}
