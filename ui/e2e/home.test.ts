import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { AppState } from "../src/state";
import { makeProfile, makeState, runningSession } from "../src/test/fixtures";
import { fake, screenshot } from "./browser";
import { callsOf, startPetSession, type PetSession } from "./petSession";

let session: PetSession;
beforeAll(async () => {
  session = await startPetSession();
});
afterAll(() => session?.close());
afterEach(() => session.closePage());

const english = (overrides: Parameters<typeof makeState>[0] = {}): AppState =>
  makeState({ ...overrides, settings: { language: "en", ...overrides.settings } });

const blocking = { profiles: [makeProfile({ enabledAppPresets: ["steam"], enabledSitePresets: ["youtube", "social"] })] };

const text = (page: Page, selector: string) => page.locator(selector).first().textContent();

describe("home screen", () => {
  it("starts a session, shows the ring counting down, and stops it", async () => {
    const idle = english({ settings: blocking });
    const page = await session.open({ state: idle });
    expect(await text(page, ".focus-card p.grow")).toBe("1 apps and 2 sites will be blocked");
    await screenshot(page, "home-start");

    const started = english({ settings: blocking, session: runningSession(Date.now(), { kind: "pomodoro", focusMin: 50, endsAtMs: Date.now() + 50 * 60_000 }) });
    await fake(page, "answerWith", ["start_session", started]);
    await page.getByRole("radio", { name: "50 min" }).click();
    await page.getByRole("switch", { name: "Pomodoro" }).click();
    await page.getByRole("button", { name: "Start focus" }).click();
    await page.locator(".ring").waitFor();
    expect(await callsOf(page, "start_session")).toEqual([{ pomodoro: true, focusMin: 50, breakMin: 5 }]);
    expect(await text(page, ".ring .phase")).toBe("Focus");
    expect(await text(page, ".ring-inner .muted")).toBe("Round 1  |  General");
    const first = await text(page, ".timer");
    // The answer's times were fixed before the clicks, which take seconds on a
    // loaded machine, and the page's clock ticks every 250 ms: the first
    // reading may be a second above the full length or some seconds below.
    expect(first).toMatch(/^(50:0[01]|49:[0-5]\d)$/);
    await expect.poll(() => text(page, ".timer"), { timeout: 10_000 }).not.toBe(first);
    const offset = Number(await page.locator(".ring .arc").getAttribute("stroke-dashoffset"));
    expect(offset).toBeGreaterThan(0);
    expect(offset).toBeLessThan(5);
    await screenshot(page, "home-running");

    await fake(page, "answerWith", ["stop_session", idle]);
    await page.getByRole("button", { name: "Stop" }).click();
    await page.getByRole("button", { name: "Start focus" }).waitFor();
    expect(await callsOf(page, "stop_session")).toEqual([{}]);
    expect(session.problems()).toEqual([]);
  });

  it("shows a refused start's text exactly as the native side wrote it", async () => {
    const refusal = "Süre 1 ile 600 dk arasında, mola 1 ile 120 dk arasında olmalı";
    const page = await session.open({ state: makeState(), reject: { start_session: refusal } });
    await page.getByRole("radio", { name: "Özel" }).click();
    await page.locator("#custom-min").fill("601");
    await page.getByRole("button", { name: "Quorlan" }).click();
    const line = page.locator(".focus-card .error[role=alert]");
    await line.waitFor();
    expect(await line.textContent()).toBe(refusal);
    expect(await callsOf(page, "start_session")).toEqual([{ pomodoro: false, focusMin: 601, breakMin: 5 }]);
    await screenshot(page, "home-refused");
  });

  it("takes a strict focus phase out through the emergency exit: wait, wrong sentence, cancel, then confirm", async () => {
    const strict = english({ settings: { strictMode: true }, session: runningSession(Date.now()) });
    const page = await session.open({ state: strict });
    expect(await page.getByRole("button", { name: "Stop" }).count()).toBe(0);
    expect(await text(page, ".focus-card .stack.center p")).toBe("Strict mode is on: the session can't be stopped early.");

    const phrase = "I am ending this session on purpose";
    await fake(page, "answerWith", ["request_emergency_exit", { phrase, readyAtMs: Date.now() + 2_500 }]);
    await page.getByRole("button", { name: "Emergency exit" }).click();
    await page.getByText("Think it over: is this really necessary?").waitFor();
    expect(await text(page, ".panel .muted")).toMatch(/^Time left to wait: [1-3] s$/);
    expect(await page.locator("#exit-input").count()).toBe(0);
    await screenshot(page, "home-exit-wait");

    const input = page.locator("#exit-input");
    await input.waitFor({ timeout: 10_000 });
    expect(await text(page, ".panel .phrase")).toBe(phrase);
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("exit-input");
    expect(await page.getByLabel(phrase).count()).toBe(1);

    await fake(page, "rejectWith", ["confirm_emergency_exit", "The sentence wasn't typed exactly"]);
    await input.fill("i am ending this session on purpose");
    await page.getByRole("button", { name: "End session" }).click();
    await page.locator(".panel .error").waitFor();
    expect(await text(page, ".panel .error")).toBe("The sentence wasn't typed exactly");
    expect(await callsOf(page, "confirm_emergency_exit")).toEqual([{ typed: "i am ending this session on purpose" }]);
    await screenshot(page, "home-exit-type");

    await page.getByRole("button", { name: "Never mind" }).click();
    expect(await page.locator(".panel").count()).toBe(0);
    expect(await callsOf(page, "cancel_emergency_exit")).toEqual([{}]);

    await page.getByRole("button", { name: "Emergency exit" }).click();
    await fake(page, "answerWith", ["confirm_emergency_exit", english()]);
    await page.locator("#exit-input").fill(phrase);
    await page.getByRole("button", { name: "End session" }).click();
    await page.getByRole("button", { name: "Start focus" }).waitFor();
    expect(await callsOf(page, "request_emergency_exit")).toHaveLength(2);
    expect(session.problems()).toEqual([]);
  });

  it("shows a refused emergency request alone, without the cancel button", async () => {
    const strict = english({ settings: { strictMode: true }, session: runningSession(Date.now()) });
    const page = await session.open({ state: strict, reject: { request_emergency_exit: "There is no active focus session" } });
    await page.getByRole("button", { name: "Emergency exit" }).click();
    await page.locator(".focus-card p.error").waitFor();
    expect(await text(page, ".focus-card p.error")).toBe("There is no active focus session");
    expect(await page.getByRole("button", { name: "Never mind" }).count()).toBe(0);
  });

  it("lists the recent blocks, newest first", async () => {
    const page = await session.open({ state: english() });
    expect(await text(page, ".empty")).toBe("Nothing has been blocked yet.");
    await expect.poll(() => fake(page, "listenerCount", ["blocked"])).toBe(1);
    await fake(page, "emit", ["blocked", { name: "steam.exe", kind: "app" }]);
    await fake(page, "emit", ["blocked", { name: "youtube.com", kind: "site" }]);
    await page.locator(".list li").nth(1).waitFor();
    const lines = await page.locator(".list li").allTextContents();
    expect(lines.map((line) => line.slice(line.indexOf("  ") + 2))).toEqual(["youtube.com blocked", "steam.exe blocked"]);
    await screenshot(page, "home-blocks");
  });
});
