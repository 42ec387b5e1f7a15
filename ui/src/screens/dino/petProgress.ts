import type { DinoView } from "../../state";

/** Minutes of focus still needed for the next level; 0 at the top level. */
export function minutesLeft(dino: Pick<DinoView, "nextLevelMin" | "totalFocusMin">): number {
  if (dino.nextLevelMin === null) return 0;
  return Math.max(0, dino.nextLevelMin - dino.totalFocusMin);
}

/** The progress bar's value, 0 to 100. */
export function progressPercent(dino: Pick<DinoView, "progress">): number {
  return Math.round(dino.progress * 100);
}

/** What the room scene shows of the progress: the egg's cracks before hatching, full afterwards. */
export function sceneProgress(dino: Pick<DinoView, "level" | "progress">): number {
  return dino.level === 0 ? dino.progress : 1;
}
