import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { makeProfile, makeState, runningSession } from "../src/test/fixtures";
import { fake, screenshot } from "./browser";
import { startScreenSession, type ScreenSession } from "./screenSession";

const profiles = [makeProfile(), makeProfile({ id: "p2", name: "Ders" })];
const state = (dark = false) =>
  makeState({
    settings: { language: "en", theme: dark ? "dark" : "light", profiles, strictMode: true, hostsMode: true },
    session: runningSession(Date.now()),
    hostsActive: true,
  });
const versionAnswers = { "plugin:app|version": "0.3.1" };

let session: ScreenSession;
beforeAll(async () => {
  session = await startScreenSession();
});
afterAll(() => session?.close());
afterEach(() => session.closePage());

describe("settings page", () => {
  it("shows a refused switch's native text verbatim at the end of the page and keeps the switch", async () => {
    const refusal = "Strict mode can't be turned off during a session";
    const page = await session.open({ state: state(), answers: versionAnswers, reject: { set_strict_mode: refusal } }, "Settings");
    await page.getByText("Version 0.3.1").waitFor();
    await page.getByRole("switch", { name: "Strict mode" }).click();
    const line = page.getByRole("alert");
    await line.waitFor();
    expect(await line.textContent()).toBe(refusal);
    expect(await page.getByRole("switch", { name: "Strict mode" }).getAttribute("aria-checked")).toBe("true");
    expect(await page.locator("section.page > :last-child > :last-child").textContent()).toBe(refusal);
    expect(await page.getByText("A block is in the hosts file right now.").isVisible()).toBe(true);
    await line.scrollIntoViewIfNeeded();
    await screenshot(page, "settings-error-light");

    // The manual check while the updater is missing reads as a failed check.
    await fake(page, "rejectWith", ["plugin:updater|check", "the updater's check and install are not built yet"]);
    await page.getByRole("button", { name: "Check for updates" }).click();
    await page.getByText("Couldn't check. Check your internet connection.").waitFor();

    // A name of spaces is sent as typed and refused; the field is already empty.
    await fake(page, "rejectWith", ["create_profile", "Profile name can't be empty"]);
    await page.getByLabel("New profile name").fill("   ");
    await page.getByRole("button", { name: "Add profile" }).click();
    await expect.poll(() => line.textContent()).toBe("Profile name can't be empty");
    expect(await page.getByLabel("New profile name").inputValue()).toBe("");
    expect(((await fake(page, "callsOf", ["create_profile"])) as { args: unknown }[]).map((c) => c.args)).toEqual([{ name: "   " }]);
    expect(session.problems()).toEqual([]);
  });

  it("switches the theme and the language once the native side answers", async () => {
    const page = await session.open({ state: state(), answers: versionAnswers }, "Settings");
    await page.getByRole("radio", { name: "Dark" }).click();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe("dark");
    expect(await page.getByRole("radio", { name: "Dark" }).getAttribute("aria-checked")).toBe("true");
    await screenshot(page, "settings-dark");

    await page.getByRole("radio", { name: "Türkçe" }).click();
    await page.locator("main h1", { hasText: "Ayarlar" }).waitFor();
    expect(await page.getByRole("radiogroup", { name: "Dil" }).locator("button").allTextContents()).toEqual(["Türkçe", "English"]);
    await page.locator("#hesap").scrollIntoViewIfNeeded();
    await screenshot(page, "settings-profiles-dark");
    expect(session.problems()).toEqual([]);
  });
});
