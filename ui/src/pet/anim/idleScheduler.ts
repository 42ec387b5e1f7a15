// Now and then a happy pet gets up and plays a script by itself.
import { scriptNames, type ScriptName } from "./scripts";

const WAIT_MIN_MS = 8_000;
const WAIT_SPAN_MS = 12_000;

/** Moods in which the pet stays in its chair. */
const restfulMoods = new Set(["focused", "sad", "sleepy", "relaxed"]);

export function idleMood(mood: string): boolean {
  return !restfulMoods.has(mood);
}

/** The wait before the next idle script: 8 to 20 s. */
export function idleWait(random: number): number {
  return WAIT_MIN_MS + random * WAIT_SPAN_MS;
}

/** A script other than the last one played and other than "celebrate", chosen uniformly. */
export function pickIdleScript(last: ScriptName | null, random: number): ScriptName {
  const choices = scriptNames.filter((name) => name !== "celebrate" && name !== last);
  return choices[Math.min(choices.length - 1, Math.floor(random * choices.length))]!;
}

export interface IdleStage {
  playing(): boolean;
  lastScript(): ScriptName | null;
  play(name: ScriptName): void;
}

/**
 * Nobody is looking: the document is hidden, or its window has lost the
 * focus to another window the user works in. A script then would only cost
 * drawing, so none starts.
 */
function unwatched(): boolean {
  return document.hidden || (typeof document.hasFocus === "function" && !document.hasFocus());
}

/**
 * Waits, plays a script unless one plays or nobody is looking, and waits
 * again, until the returned function stops it.
 */
export function runIdleScheduler(stage: IdleStage, random: () => number = Math.random): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const wait = () => {
    timer = setTimeout(() => {
      if (!stage.playing() && !unwatched()) stage.play(pickIdleScript(stage.lastScript(), random()));
      wait();
    }, idleWait(random()));
  };
  wait();
  return () => clearTimeout(timer);
}
