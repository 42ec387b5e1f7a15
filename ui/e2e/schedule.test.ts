import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Schedule } from "../src/state";
import { makeProfile, makeState } from "../src/test/fixtures";
import { fake, screenshot } from "./browser";
import { startScreenSession, type ScreenSession } from "./screenSession";

const profiles = [makeProfile(), makeProfile({ id: "p2", name: "Ders" })];
const night: Schedule = { id: "s1", name: "Night owl", days: [2, 6], start: "22:00", end: "02:00", profileId: "p2", enabled: true };
const state = (schedules: Schedule[], dark = false) =>
  makeState({ settings: { language: "en", theme: dark ? "dark" : "light", profiles, schedules } });

let session: ScreenSession;
beforeAll(async () => {
  session = await startScreenSession();
});
afterAll(() => session?.close());
afterEach(() => session.closePage());

describe("schedule page", () => {
  it("adds an overnight rule and shows a refusal's native text verbatim", async () => {
    const refusal = "Pick at least one day";
    const page = await session.open({ state: state([]), reject: { add_schedule: refusal } }, "Schedule");
    await page.getByText("No schedule rules yet.").waitFor();
    for (const day of ["Mon", "Tue", "Wed", "Thu", "Fri"]) await page.getByRole("button", { name: day, exact: true }).click();
    await page.getByRole("button", { name: "Add rule" }).click();
    await page.getByRole("alert").waitFor();
    expect(await page.getByRole("alert").textContent()).toBe(refusal);
    await screenshot(page, "schedule-error-light");

    await page.getByRole("button", { name: "Sun", exact: true }).click();
    await page.getByRole("button", { name: "Wed", exact: true }).click();
    await page.getByLabel("Rule name").fill("Night owl");
    await page.getByLabel("From").fill("22:00");
    await page.getByLabel("To").fill("02:00");
    await page.getByLabel("Profile").selectOption("p2");
    await page.getByText(/runs past midnight and ends/).waitFor();
    await fake(page, "answerWith", ["add_schedule", state([night])]);
    await page.getByRole("button", { name: "Add rule" }).click();
    await page.getByText("Night owl", { exact: true }).waitFor();
    expect(await page.getByRole("alert").count()).toBe(0);
    const adds = (await fake(page, "callsOf", ["add_schedule"])) as { args: unknown }[];
    expect(adds.at(-1)?.args).toEqual({ name: "Night owl", days: [2, 6], start: "22:00", end: "02:00", profileId: "p2" });
    const line = await page.locator(".list li .small").textContent();
    expect(line?.replace(/\u00a0/g, " ")).toBe("Wed, Sun  |  22:00 - 02:00 (next day)  |  Ders");
    // The form keeps its values for the next rule.
    expect(await page.getByLabel("Rule name").inputValue()).toBe("Night owl");
    await screenshot(page, "schedule-added-light");
    expect(session.problems()).toEqual([]);
  });

  it("keeps a rule on when strict mode refuses to turn it off", async () => {
    const refusal = "Sıkı mod: oturum sürerken takvim kuralı kapatılamaz";
    const page = await session.open({ state: state([night], true), reject: { set_schedule_enabled: refusal } }, "Schedule");
    const toggle = page.getByRole("switch", { name: "Night owl" });
    await toggle.click();
    await page.getByRole("alert").waitFor();
    expect(await page.getByRole("alert").textContent()).toBe(refusal);
    expect(await toggle.getAttribute("aria-checked")).toBe("true");
    await screenshot(page, "schedule-strict-dark");
  });
});
