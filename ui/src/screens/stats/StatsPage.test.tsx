import { act, cleanup, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api";
import { TextProvider } from "../../i18n";
import type { StatsView } from "../../state";
import { StatsPage } from "./StatsPage";

const HOUR = 3_600_000;
// Monday 2026-12-14 to Sunday 2026-12-20.
const week = (focus: number[]) =>
  focus.map((focusMs, i) => ({ date: `2026-12-${String(14 + i).padStart(2, "0")}`, focusMs, blocks: 0 }));

const view = (overrides: Partial<StatsView> = {}): StatsView => ({
  todayFocusMs: 90 * 60_000,
  weekFocusMs: 29_999,
  totalFocusMs: 0,
  sessionsTotal: 12,
  blocksToday: 3,
  blocksTotal: 40,
  days: week([HOUR, 2 * HOUR, 0, 0, 0, 0, 0]),
  topBlocked: [
    { name: "youtube.com", kind: "site", count: 9 },
    { name: "steam", kind: "site", count: 4 },
    { name: "steam", kind: "app", count: 2 },
  ],
  ...overrides,
});

const show = (language: string) =>
  render(
    <TextProvider language={language}>
      <StatsPage language={language} />
    </TextProvider>,
  );
const tick = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

describe("statistics page", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("shows the figures, the bars scaled to the busiest day, weekday labels and the top list", async () => {
    vi.spyOn(api, "getStats").mockResolvedValue(view());
    const { container } = show("en");
    await tick(0);
    expect([...container.querySelectorAll(".metric strong")].map((e) => e.textContent)).toEqual(["1 h 30 min", "0 min", "12", "3"]);
    const bars = [...container.querySelectorAll<HTMLElement>(".bar")];
    expect(bars.map((b) => b.querySelector<HTMLElement>(".fill")?.style.height)).toEqual(["50%", "100%", "2%", "2%", "2%", "2%", "2%"]);
    expect(bars.map((b) => b.textContent)).toEqual(["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]);
    expect(bars[1].getAttribute("title")).toBe("2 h 0 min");
    expect([...container.querySelectorAll(".list li")].map((li) => li.textContent)).toEqual([
      "youtube.com site9 times",
      "steam site4 times",
      "steam app2 times",
    ]);
  });

  it("labels the days in Turkish and draws stubs for a week without focus", async () => {
    vi.spyOn(api, "getStats").mockResolvedValue(view({ days: week([0, 0, 0, 0, 0, 0, 0]), topBlocked: [] }));
    const { container } = show("tr");
    await tick(0);
    const bars = [...container.querySelectorAll<HTMLElement>(".bar")];
    expect(bars.map((b) => b.textContent)).toEqual(["Pzt", "Sal", "Çar", "Per", "Cum", "Cmt", "Paz"]);
    expect(new Set(bars.map((b) => b.querySelector<HTMLElement>(".fill")?.style.height))).toEqual(new Set(["2%"]));
    expect(screen.getByText("Henüz engelleme yok.")).toBeTruthy();
  });

  it("stays empty until the first answer, refreshes every 5 s, keeps the last view on failure and stops when left", async () => {
    const getStats = vi.spyOn(api, "getStats").mockRejectedValueOnce("busy");
    const { container, unmount } = show("en");
    await tick(0);
    expect(container.querySelector(".page")?.childElementCount).toBe(0);
    getStats.mockResolvedValueOnce(view({ sessionsTotal: 1 }));
    await tick(5_000);
    expect(container.querySelectorAll(".metric strong")[2].textContent).toBe("1");
    getStats.mockRejectedValueOnce("busy");
    await tick(5_000);
    expect(container.querySelectorAll(".metric strong")[2].textContent).toBe("1");
    getStats.mockResolvedValueOnce(view({ sessionsTotal: 2 }));
    await tick(5_000);
    expect(container.querySelectorAll(".metric strong")[2].textContent).toBe("2");
    expect(getStats).toHaveBeenCalledTimes(4);
    unmount();
    await tick(20_000);
    expect(getStats).toHaveBeenCalledTimes(4);
  });
});
