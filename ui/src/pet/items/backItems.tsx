import type { JSX } from "preact";

// Items of the back slot, in body space: a rear part behind the arms and
// the body, and for some a front part worn in the clothing layer.

export interface BackItem {
  rear: () => JSX.Element;
  front?: { hem: number; draw: () => JSX.Element };
}

function BackpackRear() {
  return (
    <g>
      <path d="M352 176 H250 C216 176 196 200 196 236 V430 C196 456 214 470 240 470 H352 Z" fill="#ef6f5b" />
      <path d="M352 176 H250 C216 176 196 200 196 230 H352 Z" fill="#d9573f" />
      <rect x="210" y="326" width="92" height="104" rx="22" fill="#d9573f" />
      <path d="M224 332 H288" stroke="#f4b73f" stroke-width="12" stroke-linecap="round" />
      <path d="M352 182 V464" stroke="#000000" stroke-opacity="0.12" stroke-width="12" />
    </g>
  );
}

function BackpackStraps() {
  return (
    <g>
      <path d="M378 104 H406 L346 430 H314 Z M618 104 H646 L706 440 H674 Z" fill="#d9573f" />
      <path d="M392 116 L331 420 M632 116 L690 428" fill="none" stroke="#f4b73f" stroke-opacity="0.7" stroke-width="6" stroke-dasharray="14 12" />
    </g>
  );
}

function CapeRear() {
  return (
    <g>
      <path d="M360 112 C300 200 150 380 40 540 C60 562 200 560 330 557 L430 200 Z" fill="#d63a4a" />
      <path d="M40 540 C60 562 200 560 330 557 L336 528 C210 534 100 530 62 512 Z" fill="#a82636" />
      <path d="M304 176 C244 270 164 380 104 466" fill="none" stroke="#ffffff" stroke-opacity="0.2" stroke-width="14" stroke-linecap="round" />
    </g>
  );
}

function CapeCollar() {
  return (
    <g>
      <path d="M392 118 Q526 214 660 118 V156 Q526 256 392 156 Z" fill="#d63a4a" />
      <circle cx="396" cy="150" r="16" fill="#f4c542" />
    </g>
  );
}

function WingsRear() {
  return (
    <g>
      <path d="M340 206 C280 122 164 72 60 74 C86 118 108 166 150 200 C110 214 102 242 122 262 C172 272 220 284 262 304 C304 302 332 264 340 206 Z" fill="#ffffff" />
      <path d="M340 206 C280 122 164 72 60 74" fill="none" stroke="#bcd0ee" stroke-width="11" stroke-linecap="round" />
      <path d="M150 200 C200 220 256 240 306 254 M170 146 C214 166 266 196 320 222" fill="none" stroke="#bcd0ee" stroke-width="8" stroke-linecap="round" />
      <path d="M640 190 C700 122 780 82 842 70 C830 130 792 188 742 220 C702 232 662 222 640 190 Z" fill="#e9f0fb" />
      <path d="M640 190 C700 122 780 82 842 70" fill="none" stroke="#bcd0ee" stroke-width="9" stroke-linecap="round" />
    </g>
  );
}

export const backItems: Record<string, BackItem> = {
  backpack: { rear: BackpackRear, front: { hem: 480, draw: BackpackStraps } },
  cape: { rear: CapeRear, front: { hem: 480, draw: CapeCollar } },
  wings: { rear: WingsRear },
};
