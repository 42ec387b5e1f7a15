import type { ComponentChildren } from "preact";

export type RingTone = "focus" | "break";

const centre = 130;
const radius = 118;
const ringCircumference = 2 * Math.PI * radius;

interface FocusRingProps {
  fraction: number;
  tone: RingTone;
  children?: ComponentChildren;
}

/** A ring filled clockwise from twelve o'clock over `fraction` of the circle. */
export function FocusRing({ fraction, tone, children }: FocusRingProps) {
  const shown = Math.min(1, Math.max(0, fraction));
  return (
    <div class={`ring ${tone}`}>
      <svg viewBox="0 0 260 260" width="260" height="260" aria-hidden="true">
        <circle class="track" cx={centre} cy={centre} r={radius} />
        <circle
          class="arc"
          cx={centre}
          cy={centre}
          r={radius}
          stroke-dasharray={ringCircumference}
          stroke-dashoffset={ringCircumference * (1 - shown)}
          transform={`rotate(-90 ${centre} ${centre})`}
        />
      </svg>
      <div class="ring-inner">{children}</div>
    </div>
  );
}
