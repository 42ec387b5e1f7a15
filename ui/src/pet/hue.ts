// The pet's colour is drawn by turning the hue of its light-blue skin.
// The turn lives in the root's `--dino-hue` property and in the document's
// `dino-hue` filter, which reads it from here.

export const dinoColors = ["blue", "teal", "green", "yellow", "orange", "red", "pink", "purple"] as const;

export type DinoColor = (typeof dinoColors)[number];

export const hueOffsets: Record<DinoColor, number> = {
  blue: 0,
  teal: -30,
  green: -80,
  yellow: -150,
  orange: -175,
  red: 160,
  pink: 130,
  purple: 70,
};

/** The hue turn of a colour in degrees: absent counts as blue, unknown as 0. */
export function hueOffset(color: string | null | undefined): number {
  if (color == null) return hueOffsets.blue;
  return Object.prototype.hasOwnProperty.call(hueOffsets, color) ? hueOffsets[color as DinoColor] : 0;
}

/** The hue of a colour's swatch, painted hsl(h 58% 54%). */
export function swatchHue(color: string | null | undefined): number {
  return (200 + hueOffset(color) + 360) % 360;
}

let currentHue = 0;
const hueListeners = new Set<(degrees: number) => void>();

/** The hue turn last applied, in degrees. */
export function currentDinoHue(): number {
  return currentHue;
}

/** Calls `listener` with every later hue turn; returns the remover. */
export function onDinoHue(listener: (degrees: number) => void): () => void {
  hueListeners.add(listener);
  return () => hueListeners.delete(listener);
}

/** Sets the root's `--dino-hue` to the colour's turn and retints every figure. */
export function applyDinoHue(color: string | null | undefined): void {
  const degrees = hueOffset(color);
  document.documentElement.style.setProperty("--dino-hue", `${degrees}deg`);
  if (degrees === currentHue) return;
  currentHue = degrees;
  for (const listener of [...hueListeners]) listener(degrees);
}
