import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { StatsView } from "../src/state";
import { makeState } from "../src/test/fixtures";
import { fake, screenshot } from "./browser";
import { startScreenSession, type ScreenSession } from "./screenSession";

const HOUR = 3_600_000;
// Monday 2026-12-14 to Sunday 2026-12-20, today last.
const view = (focus: number[], overrides: Partial<StatsView> = {}): StatsView => ({
  todayFocusMs: focus[6]!,
  weekFocusMs: focus.reduce((a, b) => a + b, 0),
  totalFocusMs: 0,
  sessionsTotal: 14,
  blocksToday: 5,
  blocksTotal: 60,
  days: focus.map((focusMs, i) => ({ date: `2026-12-${14 + i}`, focusMs, blocks: 0 })),
  topBlocked: [
    { name: "youtube.com", kind: "site", count: 12 },
    { name: "steam", kind: "app", count: 4 },
    { name: "steam", kind: "site", count: 1 },
  ],
  ...overrides,
});
const state = (language: string, dark = false) => makeState({ settings: { language, theme: dark ? "dark" : "light" } });

let session: ScreenSession;
beforeAll(async () => {
  session = await startScreenSession();
});
afterAll(() => session?.close());
afterEach(() => session.closePage());

describe("statistics page", () => {
  it("shows the week and picks up a finished session within five seconds", async () => {
    const page = await session.open(
      { state: state("en"), answers: { get_stats: view([HOUR, 2 * HOUR, 0, 30 * 60_000, 0, 4 * HOUR, 90 * 60_000]) } },
      "Statistics",
    );
    await page.locator(".metric").first().waitFor();
    expect(await page.locator(".metric strong").allTextContents()).toEqual(["1 h 30 min", "9 h 0 min", "14", "5"]);
    expect(await page.locator(".bar").allTextContents()).toEqual(["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]);
    const heights = await page.locator(".bar .fill").evaluateAll((fills) => fills.map((f) => (f as HTMLElement).style.height));
    expect(heights).toEqual(["25%", "50%", "2%", "12.5%", "2%", "100%", "37.5%"]);
    expect(await page.locator(".list li").count()).toBe(3);
    await screenshot(page, "stats-light");

    await fake(page, "answerWith", ["get_stats", view([HOUR, 2 * HOUR, 0, 30 * 60_000, 0, 4 * HOUR, 2 * HOUR], { sessionsTotal: 15 })]);
    await page.locator(".metric strong", { hasText: "15" }).waitFor({ timeout: 10_000 });
    expect(session.problems()).toEqual([]);
  });

  it("keeps the last figures when a refresh fails, with Turkish weekday names", async () => {
    const page = await session.open({ state: state("tr", true), answers: { get_stats: view([0, 0, 0, 0, 0, 0, 0], { topBlocked: [] }) } }, "İstatistik");
    await page.locator(".metric").first().waitFor();
    expect(await page.locator(".bar").allTextContents()).toEqual(["Pzt", "Sal", "Çar", "Per", "Cum", "Cmt", "Paz"]);
    await fake(page, "rejectWith", ["get_stats", "İstatistik dosyası okunamadı"]);
    const calls = async () => ((await fake(page, "callsOf", ["get_stats"])) as unknown[]).length;
    const before = await calls();
    await expect.poll(calls, { timeout: 10_000 }).toBeGreaterThan(before);
    expect(await page.locator(".metric strong").allTextContents()).toEqual(["0 dk", "0 dk", "14", "5"]);
    await screenshot(page, "stats-dark");
  });
});
