import { describe, expect, it } from "vitest";
import { endsNextDay, isOvernight, toggleDay } from "./scheduleText";

describe("day list", () => {
  it("adds days in ascending order and removes chosen ones", () => {
    let days: number[] = [];
    for (const day of [6, 2, 0]) days = toggleDay(days, day);
    expect(days).toEqual([0, 2, 6]);
    expect(toggleDay(days, 2)).toEqual([0, 6]);
    expect(toggleDay([0], 0)).toEqual([]);
  });
});

describe("past midnight", () => {
  it.each([
    ["22:00", "02:00", true, true],
    ["09:00", "17:00", false, false],
    // Equal times: the form has nothing to warn about (the native side refuses
    // them), but a stored rule with them shows the next-day mark.
    ["09:00", "09:00", false, true],
    ["09:00", "", true, true],
  ])("%s to %j: form note %s, list mark %s", (start, end, note, mark) => {
    expect(isOvernight(start, end)).toBe(note);
    expect(endsNextDay(start, end)).toBe(mark);
  });
});
