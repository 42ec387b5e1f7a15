import type { JSX } from "preact";
import { starPoints } from "./star";

// Items of the head slot, in head space; the top of the head lies near y 112.

function CapBasic() {
  return (
    <g>
      <path d="M64 236 C64 60 180 -34 311 -34 C442 -34 558 60 558 236 Z" fill="#e5484d" />
      <path d="M64 236 C64 60 180 -34 311 -34 C250 20 222 120 220 236 Z" fill="#c23a40" fill-opacity="0.5" />
      <path d="M380 204 L606 198 C646 198 656 246 620 250 L380 256 Z" fill="#c23a40" />
      <rect x="60" y="208" width="502" height="54" rx="22" fill="#c23a40" />
      <circle cx="312" cy="-32" r="22" fill="#c23a40" />
      <path d="M128 150 Q168 60 258 22" fill="none" stroke="#ffffff" stroke-opacity="0.28" stroke-width="16" stroke-linecap="round" />
    </g>
  );
}

function Beanie() {
  const ribs = Array.from({ length: 9 }, (_, k) => `M${96 + 54 * k} 198 V242`).join(" ");
  return (
    <g>
      <path d="M52 230 C52 90 170 14 312 14 C454 14 572 90 572 230 Z" fill="#f4b73f" />
      <path d="M170 210 C160 150 196 86 256 46 M454 210 C464 150 428 86 368 46" fill="none" stroke="#e29a1f" stroke-width="14" stroke-linecap="round" />
      <rect x="52" y="188" width="520" height="64" rx="30" fill="#ff8f3a" />
      <path d={ribs} stroke="#e6741f" stroke-width="9" stroke-linecap="round" />
      <circle cx="312" cy="6" r="64" fill="#ffd77a" />
      <circle cx="288" cy="-14" r="20" fill="#ffffff" fill-opacity="0.45" />
    </g>
  );
}

function Headphones() {
  return (
    <g>
      <path d="M44 384 C44 200 166 126 312 126 C458 126 580 200 580 384" fill="none" stroke="#323a4a" stroke-width="36" stroke-linecap="round" />
      <path d="M74 330 C86 206 186 150 312 150 C438 150 538 206 550 330" fill="none" stroke="#ffffff" stroke-opacity="0.14" stroke-width="6" stroke-linecap="round" />
      <g fill="#f0743e" stroke="#c9531f" stroke-width="10">
        <rect x="-18" y="318" width="104" height="164" rx="48" />
        <rect x="536" y="318" width="104" height="164" rx="48" />
      </g>
      <g fill="#323a4a">
        <rect x="40" y="338" width="34" height="124" rx="14" />
        <rect x="548" y="338" width="34" height="124" rx="14" />
      </g>
    </g>
  );
}

function GradCap() {
  return (
    <g>
      <path d="M74 240 C74 150 180 112 312 112 C444 112 550 150 550 240 Z" fill="#232b3b" />
      <polygon points="312,16 650,98 312,184 -26,98" fill="#313c54" />
      <polygon points="312,16 650,98 312,184" fill="#232b3b" fill-opacity="0.4" />
      <path d="M24 96 L312 28 L560 86" fill="none" stroke="#ffffff" stroke-opacity="0.22" stroke-width="6" stroke-linecap="round" stroke-linejoin="round" />
      <path d="M312 100 Q520 110 596 232" fill="none" stroke="#f4b73f" stroke-width="10" stroke-linecap="round" />
      <path d="M586 226 H606 L618 290 H576 Z" fill="#f4b73f" />
      <circle cx="312" cy="100" r="17" fill="#f4b73f" />
    </g>
  );
}

function PartyHat() {
  return (
    <g>
      <path d="M160 226 L330 -50 L470 226 Q315 250 160 226 Z" fill="#ff6fa5" />
      <path d="M330 -50 L470 226 Q400 240 330 242 Z" fill="#e84a86" fill-opacity="0.6" />
      <path d="M280 44 Q326 32 372 40 M238 114 Q320 98 406 108 M196 184 Q316 166 440 178" fill="none" stroke="#ffd34d" stroke-width="20" />
      <circle cx="262" cy="118" r="11" fill="#7be0ff" />
      <circle cx="402" cy="142" r="11" fill="#7be0ff" />
      <circle cx="330" cy="-50" r="38" fill="#ffd34d" />
      <circle cx="318" cy="-62" r="12" fill="#ffffff" fill-opacity="0.5" />
    </g>
  );
}

function WitchHat() {
  return (
    <g>
      <path d="M-18 228 C-18 200 140 193 311 193 C482 193 640 200 640 228 C640 256 482 262 311 262 C140 262 -18 256 -18 228 Z" fill="#33264f" />
      <path d="M24 222 Q311 200 598 222" fill="none" stroke="#ffffff" stroke-opacity="0.14" stroke-width="6" stroke-linecap="round" />
      <path d="M112 226 C150 150 220 40 300 -20 C330 -44 356 -66 374 -76 C360 -40 372 20 420 80 C466 138 500 190 512 226 Z" fill="#4a3573" />
      <path d="M374 -76 C360 -40 372 20 420 80 C466 138 500 190 512 226 L386 226 C372 120 360 20 374 -76 Z" fill="#33264f" fill-opacity="0.55" />
      <path d="M126 186 H498 L512 226 H112 Z" fill="#f4b73f" />
      <rect x="274" y="196" width="76" height="62" rx="12" fill="none" stroke="#c9871a" stroke-width="14" />
      <polygon points={starPoints(226, 90, 26, 11)} fill="#ffd34d" />
    </g>
  );
}

function Crown() {
  return (
    <g>
      <path d="M92 261 L66 62 L186 136 L250 14 L312 118 L374 14 L438 136 L558 62 L532 261 Z" fill="#f4c542" stroke="#f4c542" stroke-width="10" stroke-linejoin="round" />
      <path d="M312 118 L374 14 L438 136 L558 62 L532 261 H312 Z" fill="#d99a1e" fill-opacity="0.55" />
      <path d="M97 221 H527 L532 261 H92 Z" fill="#e0a122" />
      <g fill="#e5484d">
        <circle cx="66" cy="62" r="20" />
        <circle cx="558" cy="62" r="20" />
        <circle cx="312" cy="118" r="22" />
      </g>
      <g fill="#3ba8f5">
        <circle cx="250" cy="14" r="20" />
        <circle cx="374" cy="14" r="20" />
      </g>
      <path d="M124 206 L112 118 M206 196 L200 170" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="10" stroke-linecap="round" />
    </g>
  );
}

export const headItems: Record<string, () => JSX.Element> = {
  cap_basic: CapBasic,
  beanie: Beanie,
  headphones: Headphones,
  grad_cap: GradCap,
  party_hat: PartyHat,
  witch_hat: WitchHat,
  crown: Crown,
};
