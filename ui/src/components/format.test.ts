import { describe, expect, it } from "vitest";
import { makeTranslator } from "../i18n";
import { formatClock, formatDuration } from "./format";

describe("formatClock", () => {
  it.each([
    [0, "00:00"],
    [-1, "00:00"],
    [-90_000, "00:00"],
    [1, "00:01"],
    [999, "00:01"],
    [1_000, "00:01"],
    [1_001, "00:02"],
    [59_001, "01:00"],
    [61_000, "01:01"],
    [599_000, "09:59"],
    [3_600_000, "60:00"],
    [5_400_000, "90:00"],
    [36_000_000, "600:00"],
  ])("%d ms reads %s", (milliseconds, expected) => {
    expect(formatClock(milliseconds)).toBe(expected);
  });
});

describe("formatDuration", () => {
  const turkish = makeTranslator("tr");
  const english = makeTranslator("en");

  it.each([
    [0, "0 dk", "0 min"],
    [29_999, "0 dk", "0 min"],
    [30_000, "1 dk", "1 min"],
    [89_999, "1 dk", "1 min"],
    [90_000, "2 dk", "2 min"],
    [3_540_000, "59 dk", "59 min"],
    [3_569_999, "59 dk", "59 min"],
    [3_570_000, "1 sa 0 dk", "1 h 0 min"],
    [3_600_000, "1 sa 0 dk", "1 h 0 min"],
    [5_400_000, "1 sa 30 dk", "1 h 30 min"],
    [36_000_000, "10 sa 0 dk", "10 h 0 min"],
    [90_000_000, "25 sa 0 dk", "25 h 0 min"],
  ])("%d ms reads %s / %s", (milliseconds, turkishText, englishText) => {
    expect(formatDuration(milliseconds, turkish)).toBe(turkishText);
    expect(formatDuration(milliseconds, english)).toBe(englishText);
  });
});
