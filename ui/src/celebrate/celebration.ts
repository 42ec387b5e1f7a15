import type { AppState } from "../state";

export type Celebration = "hatched" | "levelup";

/**
 * Which celebration the state asks for: one while the pet's level is above
 * the last one celebrated (several levels at once give one), the hatching
 * when nothing was celebrated yet.
 */
export function celebrationOf(state: Pick<AppState, "dino" | "settings">): Celebration | null {
  const level = state.dino.level;
  const seen = state.settings.dinoSeenLevel;
  if (level < 1 || level <= seen) return null;
  return seen === 0 ? "hatched" : "levelup";
}

const confettiColours = ["#f59e0b", "#3ba8a5", "#ef6f5b", "#7cc8e4", "#7b84e0"];

export interface ConfettiPiece {
  /** Percent of the card's width. */
  left: number;
  /** Seconds before it starts falling. */
  delay: number;
  colour: string;
}

export const confetti: readonly ConfettiPiece[] = Array.from({ length: 14 }, (_, i) => ({
  left: 8 + ((i * 37) % 84),
  delay: (i % 7) * 0.12,
  colour: confettiColours[i % 5]!,
}));
