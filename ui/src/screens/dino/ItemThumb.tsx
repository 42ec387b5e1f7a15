import { useRef } from "preact/hooks";
import { DinoRig } from "../../pet/DinoRig";
import { useSceneClock } from "../../pet/anim/useSceneClock";
import type { WardrobeSlot } from "../../state";

/** The part of the figure each slot's thumbnail shows, in rig units. */
export const thumbViewBoxes: Record<WardrobeSlot, string> = {
  head: "-62 -216 124 124",
  face: "-56 -186 112 112",
  neck: "-52 -128 104 104",
  body: "-58 -132 116 116",
  back: "-76 -128 116 116",
};

/** A wardrobe item worn by an unscaled, happy hatchling, framed on its slot. */
export function ItemThumb({ slot, id }: { slot: WardrobeSlot; id: string }) {
  const drawing = useRef<SVGSVGElement>(null);
  useSceneClock(drawing, false);
  return (
    <svg ref={drawing} class="dino-scene item-thumb" viewBox={thumbViewBoxes[slot]} aria-hidden="true">
      <DinoRig mood="happy" action={null} stage="hatchling" equipped={{ [slot]: id }} />
    </svg>
  );
}
