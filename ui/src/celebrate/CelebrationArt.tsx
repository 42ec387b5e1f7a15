import { DinoRig } from "../pet/DinoRig";
import type { WardrobeSlot } from "../state";
import type { Celebration } from "./celebration";

/** The cheering pet, popping out of its broken shell when it has just hatched. */
export function CelebrationArt({ kind, stage, equipped }: {
  kind: Celebration;
  stage: string;
  equipped: Partial<Record<WardrobeSlot, string>>;
}) {
  return (
    <svg class="dino-scene celebrate-art" viewBox="-110 -230 220 250" aria-hidden="true">
      {kind === "hatched" && (
        <g class="shell-bits">
          <path
            class="shell-half"
            d="M-46 -4 Q-44 -34 -30 -40 L-20 -26 L-8 -42 L4 -26 L16 -42 L28 -26 L40 -40 Q50 -30 50 -4 Z"
          />
          <path class="shell-frag f1" d="M-52 -40 l16 -12 l8 18 z" />
          <path class="shell-frag f2" d="M34 -44 l18 -4 l-6 18 z" />
        </g>
      )}
      <g class="pop" data-action="cheer">
        <DinoRig mood="happy" action="cheer" stage={stage} equipped={equipped} />
      </g>
    </svg>
  );
}
