import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { makeAccountStatus, makeState } from "../src/test/fixtures";
import { fake, screenshot } from "./browser";
import { startScreenSession, type ScreenSession } from "./screenSession";

const state = (dark = false) => makeState({ settings: { language: "en", theme: dark ? "dark" : "light" } });
const signedIn = makeAccountStatus({ email: "ada@example.com", name: "Ada", synced: false });

let session: ScreenSession;
beforeAll(async () => {
  session = await startScreenSession();
});
afterAll(() => session?.close());
afterEach(() => session.closePage());

describe("account section", () => {
  it("keeps a malformed address in the page, shows a refused sign-in verbatim, then signs in and tells the sidebar", async () => {
    const refusal = "E-posta ya da şifre hatalı";
    const page = await session.open({ state: state(), reject: { account_sign_in: refusal } }, "Home");
    await page.locator(".side-account-box .side-signin").click();
    // The sidebar's button leads to the section on the settings page.
    await page.locator("#hesap").waitFor();
    // Scrolled to the section's top, or as far as the page goes.
    const scrolledToSection = () =>
      page.evaluate(() => {
        const top = document.getElementById("hesap")!.getBoundingClientRect().top;
        const end = document.documentElement.scrollHeight - innerHeight;
        return Math.abs(top) < 2 || (scrollY > 0 && Math.abs(scrollY - end) < 2);
      });
    await expect.poll(scrolledToSection).toBe(true);

    await page.getByLabel("Email").fill("ada");
    await page.getByLabel("Password").fill("secret");
    await page.locator("#hesap").getByRole("button", { name: "Sign in", exact: true }).click();
    expect(await page.getByLabel("Email").evaluate((input: HTMLInputElement) => input.validity.typeMismatch)).toBe(true);
    expect(await fake(page, "callsOf", ["account_sign_in"])).toEqual([]);

    await page.getByLabel("Email").fill("ada@example.com");
    await page.getByLabel("Password").press("Enter");
    const line = page.locator("#hesap").getByRole("alert");
    await line.waitFor();
    expect(await line.textContent()).toBe(refusal);
    expect([await page.getByLabel("Email").inputValue(), await page.getByLabel("Password").inputValue()]).toEqual(["ada@example.com", "secret"]);
    await screenshot(page, "account-error-light");

    await fake(page, "answerWith", ["account_sign_in", signedIn]);
    await fake(page, "answerWith", ["account_status", { ...signedIn, synced: null }]);
    await page.locator("#hesap").getByRole("button", { name: "Sign in", exact: true }).click();
    await page.getByText("Signed in as Ada (ada@example.com)").waitFor();
    await page.getByText("Couldn't move your progress yet.", { exact: false }).waitFor();
    await expect.poll(() => page.locator(".side-account .side-email").textContent()).toBe("Ada");
    expect(await page.locator(".side-account .side-sub").textContent()).toBe("ada@example.com");
    const signIns = (await fake(page, "callsOf", ["account_sign_in"])) as { args: unknown }[];
    expect(signIns.map((c) => c.args)).toEqual([
      { email: "ada@example.com", password: "secret" },
      { email: "ada@example.com", password: "secret" },
    ]);
    await screenshot(page, "account-signed-in-light");
    expect(session.problems()).toEqual([]);
  });

  it("shows the coming-soon line without the account service, and the chip's sign-in box still leads there", async () => {
    const page = await session.open({ state: state(true), account: makeAccountStatus({ enabled: false }) }, "Settings");
    await page.getByText("The account system is coming soon.").waitFor();
    expect(await page.locator(".side-account-box .side-signin").isVisible()).toBe(true);
    await page.locator("#hesap").scrollIntoViewIfNeeded();
    await screenshot(page, "account-soon-dark");
  });

  it("signed in while the service can't be reached: the offline note, and signing out brings the form back", async () => {
    const page = await session.open({ state: state(true), account: makeAccountStatus({ email: "ada@example.com", online: false }) }, "Settings");
    await page.getByText("Offline: your account will be checked when the internet is back.").waitFor();
    await page.locator("#hesap").scrollIntoViewIfNeeded();
    await screenshot(page, "account-offline-dark");
    await page.getByRole("button", { name: "Sign out" }).click();
    await page.getByLabel("Email").waitFor();
    expect(await page.locator(".side-signin").isVisible()).toBe(true);
    expect(session.problems()).toEqual([]);
  });
});
