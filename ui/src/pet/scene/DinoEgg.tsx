// The egg the pet hatches from, drawn about its own origin (the shell's
// lowest point is about 20.5 units above it). Its cracks appear one by one
// as the focus time fills the first level.

/** Each crack shows once the progress has reached its threshold. */
export const eggCracks: readonly { from: number; d: string }[] = [
  { from: 0.15, d: "M-38 -92 l8 -7 l7 8 l8 -7" },
  { from: 0.4, d: "M-15 -98 l8 8 l7 -8 l8 7" },
  { from: 0.65, d: "M8 -91 l7 -8 l7 8 l7 -7" },
  { from: 0.85, d: "M29 -98 l6 7 l5 -6" },
];

const spots = [
  { cx: -22, cy: -56, r: 7 },
  { cx: 18, cy: -42, r: 9 },
  { cx: -4, cy: -28, r: 5 },
  { cx: 26, cy: -68, r: 4.5 },
];

export function DinoEgg({ progress }: { progress: number }) {
  return (
    <g class="egg-wrap">
      <g class="egg">
        <path class="shell" d="M0 -118 C30 -118 52 -76 46 -40 C42 -14 -42 -14 -46 -40 C-52 -76 -30 -118 0 -118 Z" />
        <g class="spots">
          {spots.map((spot) => (
            <circle key={`${spot.cx},${spot.cy}`} cx={spot.cx} cy={spot.cy} r={spot.r} />
          ))}
        </g>
        <path class="shine" d="M-24 -92 C-22 -104 -14 -110 -6 -112" />
        <g class="cracks">
          {eggCracks.map((crack) => (
            <path key={crack.d} class={progress >= crack.from ? "on" : undefined} d={crack.d} />
          ))}
        </g>
      </g>
    </g>
  );
}
