import type { Plane } from "../anim/actor";

/**
 * A thrown paper plane flying off to the right. It is gone when its flight
 * ends, and also when the flight is cut short (motion turned off mid-air),
 * so it never hangs in the room.
 */
export function PaperPlane({ plane, onDone }: { plane: Plane; onDone: () => void }) {
  const ended = (event: AnimationEvent) => {
    if (event.target === event.currentTarget) onDone();
  };
  return (
    <g transform={`translate(${plane.x} ${plane.y})`}>
      <g class="plane-fly" onAnimationEnd={ended} onAnimationCancel={ended}>
        <g class="plane-wrap">
          <path class="plane" d="M0 0 L34 -9 L10 6 Z" />
          <path class="plane-fold" d="M0 0 L34 -9 L12 -1 Z" />
        </g>
      </g>
    </g>
  );
}
