import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { AppEntry } from "../src/state";
import { makeProfile, makeState } from "../src/test/fixtures";
import { fake, screenshot } from "./browser";
import { settleHeld, startScreenSession, type ScreenSession } from "./screenSession";

// A 1 x 1 PNG, as get_app_icons answers: bare base64.
const PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

const running: AppEntry[] = [
  { name: "Google Chrome", exe: "chrome.exe", path: "/opt/google/chrome/chrome" },
  { name: "Steam", exe: "steam.exe", path: "/usr/games/steam" },
  { name: "Krita", exe: "krita.exe", path: "/usr/bin/krita" },
];
const installed: AppEntry[] = [
  { name: "GIMP", exe: "gimp.exe", path: "/usr/bin/gimp" },
  { name: "Inkscape", exe: "inkscape.exe", path: "/usr/bin/inkscape" },
];

const profile = makeProfile({
  enabledAppPresets: ["steam"],
  customApps: [
    { id: "a1", name: "Steam", exe: "Steam.EXE", pathContains: null, path: "/home/u/.steam/steam" },
    { id: "a2", name: "", exe: "mystery.exe", pathContains: null, path: null },
  ],
});
const state = (dark = false) => makeState({ settings: { language: "en", theme: dark ? "dark" : "light", profiles: [profile] } });

let session: ScreenSession;
beforeAll(async () => {
  session = await startScreenSession();
});
afterAll(() => session?.close());
afterEach(() => session.closePage());

describe("programs page", () => {
  it("adds from the picker and shows a refused file's native text verbatim", async () => {
    const refusal = "Geçersiz dosya yolu";
    const page = await session.open(
      {
        state: state(),
        answers: {
          list_running_apps: running,
          list_installed_apps: installed,
          get_app_icons: { "/usr/bin/krita": PNG, "/home/u/.steam/steam": PNG },
          "plugin:dialog|open": "/home/u/bin/krita-dev",
        },
        reject: { add_custom_app_from_path: refusal },
      },
      "Apps",
    );
    await page.locator("h1", { hasText: "Apps" }).waitFor();
    expect(await page.locator(".tile.on .tile-name").allTextContents()).toEqual(["Steam"]);
    // Icons come in a batch of their own, after the list is drawn.
    await expect.poll(() => page.locator(".app-icon.ph").allTextContents()).toEqual(["?"]);

    await page.getByRole("button", { name: "From running apps" }).click();
    await page.locator(".picker li").first().waitFor();
    expect(await page.getByRole("button", { name: "From running apps" }).getAttribute("class")).toContain("active");
    // Steam is already blocked under another path and letter case.
    expect(await page.locator(".picker li", { hasText: "Steam" }).getByRole("button").isDisabled()).toBe(true);
    await page.getByPlaceholder("Search").fill("CHR");
    expect(await page.locator(".picker li").count()).toBe(1);
    await page.getByPlaceholder("Search").fill("");
    await page.locator(".picker img.app-icon").first().waitFor();
    // One batch for the page's own list, one for all the picker's rows.
    const batches = (await fake(page, "callsOf", ["get_app_icons"])) as { args: { paths: string[] } }[];
    expect(batches.map((c) => c.args.paths)).toEqual([["/home/u/.steam/steam"], running.map((e) => e.path)]);

    await fake(page, "answerWith", [
      "add_custom_app",
      makeState({
        settings: {
          language: "en",
          profiles: [{ ...profile, customApps: [...profile.customApps, { id: "a3", name: "Krita", exe: "krita.exe", pathContains: null, path: "/usr/bin/krita" }] }],
        },
      }),
    ]);
    await page.locator(".picker li", { hasText: "Krita" }).getByRole("button").click();
    await page.locator(".picker li", { hasText: "Krita" }).getByRole("button", { name: "Added" }).waitFor();
    const adds = (await fake(page, "callsOf", ["add_custom_app"])) as { args: unknown }[];
    expect(adds.map((c) => c.args)).toEqual([{ name: "Krita", exe: "krita.exe", path: "/usr/bin/krita" }]);
    await screenshot(page, "apps-picker-light");

    await page.getByRole("button", { name: "From a file" }).click();
    await page.getByRole("alert").waitFor();
    expect(await page.getByRole("alert").textContent()).toBe(refusal);
    // On Linux the dialog neither filters on ".exe" nor names Windows files.
    const dialogs = (await fake(page, "callsOf", ["plugin:dialog|open"])) as { args: unknown }[];
    expect(dialogs.map((c) => c.args)).toEqual([{}]);
    expect(session.problems()).toEqual([]);
  });

  it("shows the list of the source chosen last, whatever answer comes last", async () => {
    const page = await session.open({ state: state(true), answers: { list_installed_apps: installed } }, "Apps");
    await fake(page, "hold", ["list_running_apps"]);
    await page.getByRole("button", { name: "From running apps" }).click();
    await page.getByRole("button", { name: "From installed apps" }).click();
    await page.locator(".picker li", { hasText: "GIMP" }).waitFor();
    await settleHeld(page, "list_running_apps", running);
    await page.waitForTimeout(200);
    expect(await page.locator(".picker li .app-row > span:last-child").allTextContents()).toEqual(["GIMP gimp.exe", "Inkscape inkscape.exe"]);
    expect(await page.getByRole("button", { name: "From installed apps" }).getAttribute("class")).toContain("active");
    await screenshot(page, "apps-picker-dark");
  });
});
