import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { makeProfile, makeState } from "../src/test/fixtures";
import { fake, screenshot } from "./browser";
import { startScreenSession, type ScreenSession } from "./screenSession";

const profile = makeProfile({ enabledSitePresets: ["youtube"], customSites: ["reddit.com"] });
const state = (dark = false) => makeState({ settings: { language: "en", theme: dark ? "dark" : "light", profiles: [profile] } });
const browsers = {
  defaultProgId: "firefox.desktop",
  defaultName: "Firefox",
  installed: [
    { name: "Firefox", path: "/usr/bin/firefox" },
    { name: "Chromium", path: "/usr/bin/chromium" },
  ],
};

let session: ScreenSession;
beforeAll(async () => {
  session = await startScreenSession();
});
afterAll(() => session?.close());
afterEach(() => session.closePage());

describe("sites page", () => {
  it("guides a manual install, copies the folder, and shows a refused site's native text verbatim", async () => {
    const refusal = "Geçerli bir alan adı yaz (örn. youtube.com)";
    const page = await session.open({ state: state(), answers: { get_browsers: browsers }, reject: { add_custom_site: refusal } }, "Sites");
    await page.getByText("Not connected. Sites can't be blocked without the extension.").waitFor();
    expect(await page.locator(".tile.on .tile-name").allTextContents()).toEqual(["YouTube"]);
    expect(await page.locator(".tile .small").allTextContents()).toEqual(["youtube.com, youtu.be", "instagram.com, x.com"]);

    await page.getByRole("button", { name: "Install manually" }).click();
    await page.getByText("Browsers on this computer: Firefox, Chromium").waitFor();
    expect(await page.locator(".guide code").allTextContents()).toEqual([
      "about:debugging#/runtime/this-firefox",
      state().bridge.firefoxExtensionDir,
    ]);
    await page.locator(".guide li", { hasText: "manifest.json" }).getByRole("button", { name: "Copy path" }).click();
    await page.getByRole("button", { name: "Copied" }).waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(state().bridge.firefoxExtensionDir);
    await screenshot(page, "sites-guide-light");

    await page.getByPlaceholder("example.com").fill("  not a site ");
    await page.getByRole("button", { name: "Add", exact: true }).click();
    await page.getByRole("alert").waitFor();
    expect(await page.getByRole("alert").textContent()).toBe(refusal);
    expect(await page.getByPlaceholder("example.com").inputValue()).toBe("  not a site ");
    const adds = (await fake(page, "callsOf", ["add_custom_site"])) as { args: unknown }[];
    expect(adds.map((c) => c.args)).toEqual([{ input: "  not a site " }]);
    await screenshot(page, "sites-error-light");
    expect(session.problems()).toEqual([]);
  });

  it("turns to the connected line when an extension connects, and back to the guide when it leaves", async () => {
    const page = await session.open({ state: state(true), answers: { get_browsers: browsers } }, "Sites");
    await page.getByRole("button", { name: "Install manually" }).click();
    await page.locator(".guide").waitFor();
    await page.getByRole("radio", { name: "Chrome, Edge, Brave, Helium" }).click();
    await screenshot(page, "sites-guide-dark");

    const connected = state(true);
    connected.bridge.connections = [
      { browser: "Chrome", lastSeenMs: 1 },
      { browser: "Chrome", lastSeenMs: 2 },
    ];
    await fake(page, "setState", [connected]);
    await fake(page, "emit", ["bridge-changed", null]);
    await page.getByText("Connected: Chrome, Chrome").waitFor();
    expect(await page.locator(".guide").count()).toBe(0);
    await screenshot(page, "sites-connected-dark");

    await fake(page, "setState", [state(true)]);
    await fake(page, "emit", ["bridge-changed", null]);
    // The guide comes back afresh: on the default browser's steps again.
    await page.locator(".guide").waitFor();
    // The default browser is asked again; its steps show once it answers.
    await expect.poll(() => page.locator(".guide code").first().textContent()).toBe("about:debugging#/runtime/this-firefox");
    expect((await fake(page, "callsOf", ["get_browsers"])) as unknown[]).toHaveLength(2);
  });
});
