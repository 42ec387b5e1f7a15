import { fileURLToPath } from "node:url";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import type { FakeNative, FakeNativeConfig } from "../src/test/fakeNative";
import { installFakeNative } from "../src/test/fakeNative";

const here = fileURLToPath(new URL(".", import.meta.url));

export const CHROMIUM = process.env.VX_CHROMIUM ?? "/usr/bin/chromium";

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}

export const screenshotDir = resolve(process.env.VX_SCREENSHOT_DIR ?? join(here, ".out"));

export async function screenshot(page: Page, name: string): Promise<void> {
  mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: join(screenshotDir, `${name}.png`) });
}

/** Gives the page a fake native side before any of its scripts run. */
export async function withFakeNative(page: Page, config: FakeNativeConfig): Promise<void> {
  await page.addInitScript({ content: `(${installFakeNative.toString()})(window, ${JSON.stringify(config)});` });
  // The page checks for updates only while online; a test machine may have
  // no network (a CI sandbox has only the loopback), so the page is told it has.
  await page.addInitScript(() =>
    Object.defineProperty(Navigator.prototype, "onLine", { configurable: true, get: () => true }),
  );
}

type FakeMethod = {
  [K in keyof FakeNative]: FakeNative[K] extends (...args: infer A) => unknown ? [K, A] : never;
}[keyof FakeNative];

/** Calls one method of the page's fake native side. */
export function fake(page: Page, ...[method, args]: FakeMethod): Promise<unknown> {
  return page.evaluate(
    ([name, values]) => {
      const target = (window as unknown as { __vxFake: Record<string, (...a: unknown[]) => unknown> }).__vxFake;
      const result = target[name]!(...values);
      return result === undefined ? null : JSON.parse(JSON.stringify(result));
    },
    [method, args] as [string, unknown[]],
  );
}

export interface SplashTimes {
  added: number | null;
  out: number | null;
  gone: number | null;
}

/** Records, in page time, when the start overlay appears, starts fading and leaves. */
export async function watchSplash(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const times = { added: null as number | null, out: null as number | null, gone: null as number | null };
    (window as unknown as { __splashTimes: typeof times }).__splashTimes = times;
    new MutationObserver(() => {
      const splash = document.querySelector(".splash");
      const now = performance.now();
      if (splash && times.added === null) times.added = now;
      if (splash?.classList.contains("out") && times.out === null) times.out = now;
      if (!splash && times.added !== null && times.gone === null) times.gone = now;
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["class"] });
  });
}

export function splashTimes(page: Page): Promise<SplashTimes> {
  return page.evaluate(() => (window as unknown as { __splashTimes: SplashTimes }).__splashTimes);
}

/** Waits until the start overlay has left. */
export async function splashGone(page: Page): Promise<void> {
  await page.locator(".splash").waitFor({ state: "detached", timeout: 10_000 });
}
