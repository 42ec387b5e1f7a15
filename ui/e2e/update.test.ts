import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { makeState, runningSession } from "../src/test/fixtures";
import { fake, screenshot } from "./browser";
import { settleHeld, startScreenSession, type ScreenSession } from "./screenSession";

const idle = (dark = false) => makeState({ settings: { language: "en", theme: dark ? "dark" : "light" } });
const offer = { version: "0.4.0", currentVersion: "0.3.1", date: "2026-12-10T09:00:00Z", body: "Faster start.\nThe dino naps less." };

let session: ScreenSession;
beforeAll(async () => {
  session = await startScreenSession();
});
afterAll(() => session?.close());
afterEach(() => session.closePage());

const dialog = (page: Page) => page.getByRole("dialog");
// The first check runs 2.5 s after the main layout appears.
const checks = (page: Page) => fake(page, "callsOf", ["plugin:updater|check"]).then((calls) => (calls as unknown[]).length);
const emitDownload = (page: Page, event: unknown) => fake(page, "emit", ["update-download", event]);

describe("update dialog", () => {
  it("waits out a session, downloads first and shows a refusal verbatim without installing, then shows the download's progress", async () => {
    const refusal = "Can't install an update during a focus session";
    const page = await session.open(
      {
        state: makeState({ settings: { language: "en", theme: "light" }, session: runningSession(Date.now()) }),
        answers: { "plugin:updater|check": offer, "plugin:updater|download": null, "plugin:updater|install": null },
        reject: { prepare_update: refusal },
      },
      "Home",
    );
    await expect.poll(() => checks(page), { timeout: 10_000 }).toBe(1);
    expect(await dialog(page).count()).toBe(0);

    await fake(page, "setState", [idle()]);
    await fake(page, "emit", ["session-changed", null]);
    await dialog(page).waitFor();
    expect(await dialog(page).locator("h2").textContent()).toBe("New version ready: 0.4.0");
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Update now");
    expect(await page.locator(".update-notes").textContent()).toBe(offer.body);

    await page.getByRole("button", { name: "Update now" }).click();
    const line = dialog(page).getByRole("alert");
    await line.waitFor();
    expect(await line.textContent()).toBe(refusal);
    const argsOf = (name: string) => fake(page, "callsOf", [name]).then((calls) => (calls as { args: unknown }[]).map((c) => c.args));
    expect(await argsOf("plugin:updater|download")).toEqual([{ version: "0.4.0" }]);
    expect(await argsOf("plugin:updater|install")).toEqual([]);
    await screenshot(page, "update-refused-light");

    await fake(page, "answerWith", ["prepare_update", null]);
    await fake(page, "hold", ["plugin:updater|download"]);
    await page.getByRole("button", { name: "Update now" }).click();
    await page.getByRole("button", { name: "Installing" }).waitFor();
    await expect.poll(() => argsOf("plugin:updater|download").then((c) => c.length)).toBe(2);
    await emitDownload(page, { event: "Started", data: { contentLength: 2_000_000 } });
    await emitDownload(page, { event: "Progress", data: { chunkLength: 1_250_000 } });
    await expect.poll(() => dialog(page).getByRole("progressbar").getAttribute("aria-valuenow")).toBe("63");
    expect(await line.count()).toBe(0);
    expect(await page.getByRole("button", { name: "Later" }).isDisabled()).toBe(true);
    await screenshot(page, "update-installing-light");

    await settleHeld(page, "plugin:updater|download", "signature mismatch", true);
    await expect.poll(() => line.textContent()).toBe(
      "The update couldn't be installed. You're still on the old version, try again in a bit.",
    );
    expect(await dialog(page).getByRole("progressbar").count()).toBe(0);
    expect(await page.getByRole("button", { name: "Update now" }).isEnabled()).toBe(true);
    expect(await argsOf("plugin:updater|install")).toEqual([]);
    expect(session.problems()).toEqual([]);
  });

  it("stays silent while the updater fails, and Later hides an offered update for the run", async () => {
    const page = await session.open(
      { state: idle(true), reject: { "plugin:updater|check": "the updater's check and install are not built yet" } },
      "Home",
    );
    await expect.poll(() => checks(page), { timeout: 10_000 }).toBe(1);
    expect(await dialog(page).count()).toBe(0);

    // The window coming online checks again.
    await fake(page, "answerWith", ["plugin:updater|check", offer]);
    await page.evaluate(() => window.dispatchEvent(new Event("online")));
    await dialog(page).waitFor();
    await screenshot(page, "update-dark");
    await page.getByRole("button", { name: "Later" }).click();
    expect(await dialog(page).count()).toBe(0);
    await page.evaluate(() => window.dispatchEvent(new Event("online")));
    await page.waitForTimeout(200);
    expect(await dialog(page).count()).toBe(0);
    expect(session.problems()).toEqual([]);
  });
});
