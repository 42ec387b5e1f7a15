import type { JSX } from "preact";
import { starPoints } from "./star";

// Items of the face slot, in head space (eyes centred at (170.5, 402) and (451.5, 402)).

function GlassesRound() {
  return (
    <g fill="none" stroke="#326880" stroke-linecap="round">
      <circle cx="170.5" cy="402" r="108" stroke-width="12" />
      <circle cx="451.5" cy="402" r="108" stroke-width="12" />
      <path d="M281 410 Q311 388 341 410" stroke-width="10" />
    </g>
  );
}

function GlassesSquare() {
  return (
    <g>
      <g fill="#ffffff" fill-opacity="0.1" stroke="#e8662f" stroke-width="16">
        <rect x="56" y="304" width="232" height="206" rx="58" />
        <rect x="334" y="304" width="232" height="206" rx="58" />
      </g>
      <path d="M96 356 l34 -26 M96 392 l16 -12 M374 356 l34 -26 M374 392 l16 -12" stroke="#ffffff" stroke-opacity="0.5" stroke-width="9" stroke-linecap="round" />
      <path d="M288 372 Q311 354 334 372 M56 344 L16 334 M566 344 L606 334" fill="none" stroke="#e8662f" stroke-width="13" stroke-linecap="round" />
      <path d="M288 372 Q311 354 334 372" fill="none" stroke="#e8662f" stroke-width="16" stroke-linecap="round" />
    </g>
  );
}

function Sunglasses() {
  return (
    <g>
      <g fill="#1c2230">
        <path d="M50 311 H292 V414 C292 474 254 508 196 508 H150 C92 508 50 474 50 414 Z" />
        <path d="M330 311 H572 V414 C572 474 530 508 472 508 H426 C368 508 330 474 330 414 Z" />
      </g>
      <g fill="#ffffff" fill-opacity="0.2">
        <path d="M86 336 H150 L96 430 C84 410 82 380 86 336 Z" />
        <path d="M366 336 H430 L376 430 C364 410 362 380 366 336 Z" />
      </g>
      <path d="M288 336 Q311 318 334 336" fill="none" stroke="#1c2230" stroke-width="14" stroke-linecap="round" />
      <path d="M52 330 L14 322 M570 330 L608 322" stroke="#1c2230" stroke-width="13" stroke-linecap="round" />
    </g>
  );
}

function StarGlasses() {
  return (
    <g>
      <g fill="#ff8fc0" fill-opacity="0.35" stroke="#ffc83d" stroke-width="18" stroke-linejoin="round">
        <polygon points={starPoints(170.5, 404, 138, 70)} />
        <polygon points={starPoints(451.5, 404, 138, 70)} />
      </g>
      <path d="M290 388 Q311 372 332 388" fill="none" stroke="#ffc83d" stroke-width="14" stroke-linecap="round" />
      <path d="M140 392 l18 -22 M421 392 l18 -22" stroke="#ffffff" stroke-opacity="0.55" stroke-width="9" stroke-linecap="round" />
    </g>
  );
}

function Mustache() {
  const lobe = "M311 520 C292 500 252 496 222 516 C192 536 160 538 142 520 C126 504 120 528 130 548 C148 580 200 590 250 576 C282 566 302 548 311 532 Z";
  return (
    <g>
      <path d={lobe} fill="#4a3022" />
      <path d={lobe} fill="#4a3022" transform="translate(622 0) scale(-1 1)" />
      <path d="M232 536 Q262 524 292 532 M330 532 Q360 524 390 536" fill="none" stroke="#ffffff" stroke-opacity="0.18" stroke-width="8" stroke-linecap="round" />
    </g>
  );
}

export const faceItems: Record<string, () => JSX.Element> = {
  glasses_round: GlassesRound,
  glasses_square: GlassesSquare,
  sunglasses: Sunglasses,
  star_glasses: StarGlasses,
  mustache: Mustache,
};
