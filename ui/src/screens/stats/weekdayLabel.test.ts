import { afterEach, describe, expect, it } from "vitest";
import { barPercent, weekdayLabel } from "./weekdayLabel";

describe("weekday labels", () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });

  // 2026-12-14 is a Monday; read as midnight UTC it would be Sunday in the
  // west and stay Monday only by luck in the east.
  it.each(["America/Los_Angeles", "Pacific/Honolulu", "UTC", "Europe/Istanbul", "Pacific/Kiritimati"])(
    "name the local day in %s",
    (tz) => {
      process.env.TZ = tz;
      expect(weekdayLabel("2026-12-14", "en")).toBe("Mon");
      expect(weekdayLabel("2026-12-20", "en")).toBe("Sun");
    },
  );

  it("follows the language, Turkish included", () => {
    expect(["2026-12-14", "2026-12-15", "2026-12-19"].map((d) => weekdayLabel(d, "tr"))).toEqual(["Pzt", "Sal", "Cmt"]);
  });

  it("shows nothing for a date it can't read and falls back to Turkish for a language it can't use", () => {
    expect(weekdayLabel("yesterday", "en")).toBe("");
    expect(weekdayLabel("2026-12-14", "")).toBe("Pzt");
  });
});

describe("bar heights", () => {
  it.each([
    [0, 0, 2],
    [3_600_000, 3_600_000, 100],
    [1_800_000, 3_600_000, 50],
    [1_000, 3_600_000, 2],
  ])("%i ms of a top of %i ms fills %i percent", (focus, top, percent) => {
    expect(barPercent(focus, top)).toBe(percent);
  });
});
