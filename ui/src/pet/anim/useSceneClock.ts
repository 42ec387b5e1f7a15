import type { RefObject } from "preact";
import { useLayoutEffect } from "preact/hooks";
import { pageClock } from "./pageClock";

/**
 * Puts a pet drawing's motions on the page clock while it is mounted;
 * `playing` (a script, a cheer) raises the clock's rate while it holds.
 */
export function useSceneClock(drawing: RefObject<Element | null>, playing: boolean): void {
  useLayoutEffect(() => {
    const element = drawing.current;
    return element ? pageClock().attach(element) : undefined;
  }, [drawing]);
  useLayoutEffect(() => {
    if (drawing.current) pageClock().setPlaying(drawing.current, playing);
  }, [drawing, playing]);
}
