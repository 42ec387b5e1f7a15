import { describe, expect, it } from "vitest";
import { expressionFor } from "../expression";
import { restingAction } from "./restingAction";

describe("expressionFor", () => {
  it.each([
    ["happy", "study", "quorli", "quorli"],
    ["happy", "fold", "quorli", "quorli"],
    ["sad", "read", "normal", "mutlu-kapali"],
    ["happy", "sip", "mutlu-kapali", "mutlu-kapali"],
    ["happy", "nap", "mutlu-kapali", "uykulu"],
    ["happy", "sad", "uzgun", "uzgun"],
    ["sleepy", "cheer", "cok-mutlu", "cok-mutlu"],
    ["happy", "dance", "cok-mutlu", "cok-mutlu"],
    ["happy", "throw", "cok-mutlu", "cok-mutlu"],
    ["happy", "shake", "cok-mutlu", "cok-mutlu"],
    ["happy", "stretch", "mutlu-kapali", "saskin"],
    ["happy", "look", "saskin", "uykulu"],
  ])("mood %s, action %s: the action decides (%s eyes, %s mouth)", (mood, action, eyes, mouth) => {
    expect(expressionFor(mood, action)).toEqual({ eyes, mouth });
  });

  it.each([
    ["focused", "walk", "quorli", "quorli"],
    ["sleepy", "hop", "uykulu", "uykulu"],
    ["sad", null, "uzgun", "uzgun"],
    ["relaxed", undefined, "mutlu-kapali", "mutlu-kapali"],
    ["happy", null, "normal", "normal"],
    ["bored", "walk", "normal", "normal"],
    ["happy", "toString", "normal", "normal"],
  ])("mood %s, action %s: the mood decides (%s eyes, %s mouth)", (mood, action, eyes, mouth) => {
    expect(expressionFor(mood, action)).toEqual({ eyes, mouth });
  });
});

describe("restingAction", () => {
  it.each([
    ["focused", false, "study"],
    ["happy", true, "study"],
    ["sleepy", true, "study"],
    ["relaxed", false, "sip"],
    ["sleepy", false, "nap"],
    ["sad", false, "sad"],
    ["happy", false, "read"],
    ["constructor", false, "read"],
  ] as const)("mood %s, focus running %s: %s", (mood, running, action) => {
    expect(restingAction(mood, running)).toBe(action);
  });
});
