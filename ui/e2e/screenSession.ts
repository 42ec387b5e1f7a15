// Opens the built page on one screen of the main layout, with a fake native
// side, for the screens' flows; collects script errors and failed loads.
import type { Browser, BrowserContext, Page } from "playwright-core";
import type { FakeNativeConfig } from "../src/test/fakeNative";
import { launchBrowser, splashGone, withFakeNative } from "./browser";
import { builtPage, servePage, type PageServer } from "./pageServer";

export interface ScreenSession {
  open(config: FakeNativeConfig, navLabel: string, options?: { dark?: boolean }): Promise<Page>;
  problems(): string[];
  closePage(): Promise<void>;
  close(): Promise<void>;
}

export async function startScreenSession(): Promise<ScreenSession> {
  const built = await builtPage();
  const server: PageServer = await servePage(built.dir);
  const browser: Browser = await launchBrowser();
  let context: BrowserContext | undefined;
  let problems: string[] = [];

  return {
    async open(config, navLabel, options = {}) {
      context = await browser.newContext({
        viewport: { width: 1100, height: 900 },
        colorScheme: options.dark ? "dark" : "light",
        reducedMotion: "reduce",
      });
      await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
      const page = await context.newPage();
      problems = [];
      page.on("pageerror", (error) => problems.push(error.message));
      page.on("response", (response) => {
        const path = new URL(response.url()).pathname;
        if (response.status() >= 400 && path !== "/favicon.ico") problems.push(`${response.status()} ${path}`);
      });
      await withFakeNative(page, config);
      await page.goto(server.url);
      await splashGone(page);
      await page.locator("nav .nav-item", { hasText: navLabel }).click();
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

/** Settles the oldest held call of `name` with `value` (or rejects it with the text). */
export function settleHeld(page: Page, name: string, value: unknown, refuse = false): Promise<void> {
  return page.evaluate(
    ([command, answer, reject]) => {
      const fake = (window as unknown as { __vxFake: { held: { name: string; resolve(v: unknown): void; reject(v: unknown): void }[] } }).__vxFake;
      const index = fake.held.findIndex((call) => call.name === command);
      const [call] = fake.held.splice(index, 1);
      if (reject) call!.reject(answer);
      else call!.resolve(answer);
    },
    [name, value, refuse] as [string, unknown, boolean],
  );
}
