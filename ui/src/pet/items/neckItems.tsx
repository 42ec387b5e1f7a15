import type { JSX } from "preact";
import { starPoints } from "./star";

// Items of the neck slot, in body space (the front of the neck near (524, 168)),
// drawn over the lower edge of the head.

function Bowtie() {
  return (
    <g>
      <g fill="#e5484d" stroke="#e5484d" stroke-width="12" stroke-linejoin="round">
        <path d="M524 168 L428 128 Q410 168 428 210 Z" />
        <path d="M524 168 L620 128 Q638 168 620 210 Z" />
      </g>
      <path d="M524 168 L466 150 L470 188 Z M524 168 L582 150 L578 188 Z" fill="#c23a40" />
      <rect x="496" y="140" width="56" height="58" rx="22" fill="#c23a40" />
      <path d="M436 148 L466 138 M580 138 L606 146" stroke="#ffffff" stroke-opacity="0.25" stroke-width="9" stroke-linecap="round" />
    </g>
  );
}

function Scarf() {
  return (
    <g>
      <path d="M588 206 L640 210 L650 388 L598 384 Z" fill="#ee6d38" />
      <path d="M594 300 L646 303 M596 338 L648 341" stroke="#ffe0a8" stroke-width="12" />
      <path d="M606 386 v16 M620 387 v16 M634 388 v16 M646 388 v16" stroke="#c9531f" stroke-opacity="0.55" stroke-width="6" stroke-linecap="round" />
      <path d="M380 172 C430 142 616 142 664 170 L660 226 C600 244 440 244 384 226 Z" fill="#f0743e" />
      <path d="M386 198 C460 214 600 214 660 198" fill="none" stroke="#ffe0a8" stroke-width="14" />
      <path d="M386 228 C440 244 600 244 658 228" fill="none" stroke="#c9531f" stroke-opacity="0.5" stroke-width="10" stroke-linecap="round" />
    </g>
  );
}

function Tie() {
  return (
    <g>
      <path d="M506 196 H546 L574 346 L526 384 L478 346 Z" fill="#e5484d" />
      <path d="M526 196 H546 L574 346 L526 384 Z" fill="#c23a40" fill-opacity="0.5" />
      <path d="M500 262 L552 240 M490 322 L562 296" stroke="#ffffff" stroke-opacity="0.55" stroke-width="12" />
      <path d="M498 150 H552 L546 200 H504 Z" fill="#c23a40" />
    </g>
  );
}

function Medal() {
  return (
    <g>
      <path d="M448 128 H484 L542 274 L512 280 Z" fill="#3b82f6" />
      <path d="M612 128 H576 L518 274 L548 280 Z" fill="#2563c9" />
      <circle cx="530" cy="296" r="42" fill="#f4b73f" stroke="#c9871a" stroke-width="9" />
      <polygon points={starPoints(530, 296, 26, 11)} fill="#fff0c9" />
    </g>
  );
}

export const neckItems: Record<string, () => JSX.Element> = {
  bowtie: Bowtie,
  scarf: Scarf,
  tie: Tie,
  medal: Medal,
};
