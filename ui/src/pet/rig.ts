// Geometry of the pet figure. The figure is drawn in rig units: origin on
// the ground midway between the feet, x to the right, y downward, facing
// right. Part pictures are laid out in design units, where y 728 is the
// ground line and one design unit is 0.16 rig units.

export interface Point {
  x: number;
  y: number;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const DESIGN_SCALE = 0.16;
export const DESIGN_GROUND = 728;

/** A rectangle in design units converted to rig units. */
export function designRect(x: number, y: number, width: number, height: number): Rect {
  const s = DESIGN_SCALE;
  return { x: round2(x * s), y: round2((y - DESIGN_GROUND) * s), width: round2(width * s), height: round2(height * s) };
}

function round2(value: number): number {
  return Math.round(value * 100) / 100;
}

export const partRects = {
  head: designRect(-310, -530, 621, 684),
  body: designRect(-525, 0, 745, 578),
  armL: designRect(-360, 110, 232, 353),
  armR: designRect(130, 110, 232, 353),
  legL: designRect(-215, 342, 227, 386),
  legR: designRect(-15, 342, 226, 386),
} satisfies Record<string, Rect>;

/** Head space and body space, where the wardrobe items are drawn. */
export const headSpace = "translate(-49.6 -201.28) scale(0.16)";
export const bodySpace = "translate(-84 -116.48) scale(0.16)";

export const rigPivots = {
  hip: { x: 0, y: -24 },
  neck: { x: 0, y: -97 },
  shoulderL: { x: -33.6, y: -89.3 },
  shoulderR: { x: 33.6, y: -89.3 },
  hipL: { x: -16.3, y: -45.8 },
  hipR: { x: 15.7, y: -45.8 },
} satisfies Record<string, Point>;

/** Height of the hip joints: stretched legs raise the torso by this much per unit of stretch. */
const HIP_JOINT_HEIGHT = 45.8;

export interface StageRig {
  scale: number;
  leg: number;
  head: number;
  lift: number;
}

const stageRigs: Record<string, Omit<StageRig, "lift">> = {
  hatchling: { scale: 0.9, leg: 1, head: 1 },
};

/** Proportions of a growth stage; the figure is drawn for "hatchling" when the stage is unknown. */
export function stageRig(stage: string | undefined): StageRig {
  const rig = (stage !== undefined && Object.prototype.hasOwnProperty.call(stageRigs, stage) ? stageRigs[stage] : undefined) ?? stageRigs.hatchling!;
  return { ...rig, lift: HIP_JOINT_HEIGHT * (rig.leg - 1) };
}

/** Corners of the region of the body picture's tail that the left leg covers, in rig units. */
export const tailClip: Point[] = [
  [128, 188],
  [139, 200],
  [150, 217],
  [175, 241],
  [200, 253],
  [262, 258],
  [262, 300],
  [128, 300],
].map(([px, py]) => ({
  x: round2((-525 + px! / 0.4497) * DESIGN_SCALE),
  y: round2((py! / 0.4497 - DESIGN_GROUND) * DESIGN_SCALE),
}));

/** Style value that makes a group turn about `pivot`, in the figure's own units. */
export function pivotStyle(pivot: Point): { transformOrigin: string } {
  return { transformOrigin: `${pivot.x}px ${pivot.y}px` };
}
