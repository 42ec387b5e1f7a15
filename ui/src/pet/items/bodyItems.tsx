import type { JSX } from "preact";

// Garments of the body slot, in body space. Each is painted as large shapes
// that the clothing layer trims to the body's outline and the garment's hem.

export interface Garment {
  hem: number;
  draw: () => JSX.Element;
}

function sides(color: string, left: number, right: number) {
  return (
    <>
      <path d="M280 90 H392 C356 200 340 330 352 520 H280 Z" fill={color} fill-opacity={left} />
      <path d="M780 90 H690 C716 200 722 330 700 520 H780 Z" fill={color} fill-opacity={right} />
    </>
  );
}

function TeeGreen() {
  return (
    <g>
      <rect x="280" y="90" width="500" height="420" fill="#5cbf7b" />
      {sides("#46a263", 0.55, 0.3)}
      <path d="M410 146 Q525 206 640 146" fill="none" stroke="#3d9459" stroke-width="26" stroke-linecap="round" />
      <rect x="280" y="440" width="500" height="70" fill="#46a263" />
    </g>
  );
}

function Sweater() {
  const ribs = Array.from({ length: 9 }, (_, k) => `M${330 + 46 * k} 454 V500`).join(" ");
  return (
    <g>
      <rect x="280" y="90" width="500" height="440" fill="#f4b73f" />
      <rect x="280" y="240" width="500" height="42" fill="#fff0c9" />
      <rect x="280" y="330" width="500" height="42" fill="#fff0c9" />
      {sides("#d99a1e", 0.35, 0.25)}
      <path d="M400 146 Q525 210 650 146" fill="none" stroke="#e9942c" stroke-width="30" stroke-linecap="round" />
      <rect x="280" y="446" width="500" height="84" fill="#e9942c" />
      <path d={ribs} stroke="#cf7f1c" stroke-width="9" stroke-linecap="round" />
    </g>
  );
}

function Hoodie() {
  return (
    <g>
      <rect x="280" y="90" width="500" height="450" fill="#7b84e0" />
      {sides("#5a63c0", 0.4, 0.25)}
      <path d="M392 136 Q526 236 660 136" fill="none" stroke="#5a63c0" stroke-width="40" stroke-linecap="round" />
      <path d="M520 214 V470" stroke="#5a63c0" stroke-width="6" />
      <path d="M380 372 Q535 352 690 372 V482 H380 Z" fill="#6a73d0" />
      <path d="M380 372 Q535 352 690 372" fill="none" stroke="#5a63c0" stroke-width="8" />
      <rect x="280" y="456" width="500" height="84" fill="#5a63c0" />
      <g stroke="#ffffff" stroke-opacity="0.85" stroke-width="12" stroke-linecap="round">
        <path d="M486 200 V300 M556 200 V300" />
      </g>
      <g fill="#ffffff" fill-opacity="0.85">
        <circle cx="486" cy="310" r="11" />
        <circle cx="556" cy="310" r="11" />
      </g>
    </g>
  );
}

function StripedTee() {
  const stripes = Array.from({ length: 7 }, (_, k) => `M280 ${120 + 64 * k} h500 v30 h-500 Z`).join(" ");
  return (
    <g>
      <rect x="280" y="90" width="500" height="430" fill="#fbf3df" />
      <path d={stripes} fill="#2f4a8a" />
      {sides("#000000", 0.12, 0.08)}
      <path d="M410 146 Q525 204 640 146" fill="none" stroke="#2f4a8a" stroke-width="24" stroke-linecap="round" />
    </g>
  );
}

export const bodyItems: Record<string, Garment> = {
  tee_green: { hem: 470, draw: TeeGreen },
  sweater: { hem: 488, draw: Sweater },
  hoodie: { hem: 494, draw: Hoodie },
  striped_tee: { hem: 474, draw: StripedTee },
};
