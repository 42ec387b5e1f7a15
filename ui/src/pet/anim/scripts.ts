// The short scenes the pet plays in its room. Each step changes some of the
// actor's place and action and lasts `ms`; "rest" stands for the height of
// the armchair's seat, which depends on the pet's stage.

export const REST_X = 174;
export const FLOOR_Y = 300;

export type StepY = number | "rest";

export interface ScriptStep {
  ms: number;
  x?: number;
  y?: StepY;
  action?: string;
  /** The step throws a paper plane. */
  launch?: boolean;
}

export const scriptNames = ["stroll", "plane", "celebrate", "stretch"] as const;

export type ScriptName = (typeof scriptNames)[number];

export const idleScripts: Record<ScriptName, readonly ScriptStep[]> = {
  stroll: [
    { ms: 450, y: FLOOR_Y, action: "hop" },
    { ms: 1500, x: 350, action: "walk" },
    { ms: 1500, action: "look" },
    { ms: 1000, x: 300, action: "walk" },
    { ms: 1300, action: "dance" },
    { ms: 1500, x: REST_X, action: "walk" },
    { ms: 450, y: "rest", action: "hop" },
  ],
  plane: [
    { ms: 450, y: FLOOR_Y, action: "hop" },
    { ms: 1100, x: 320, action: "walk" },
    { ms: 1900, action: "fold" },
    { ms: 700, action: "throw", launch: true },
    { ms: 1500, action: "cheer" },
    { ms: 1000, x: REST_X, action: "walk" },
    { ms: 450, y: "rest", action: "hop" },
  ],
  celebrate: [
    { ms: 450, y: FLOOR_Y, action: "hop" },
    { ms: 1800, action: "cheer" },
    { ms: 1400, action: "dance" },
    { ms: 450, y: "rest", action: "hop" },
  ],
  stretch: [
    { ms: 450, y: FLOOR_Y, action: "hop" },
    { ms: 2600, action: "stretch" },
    { ms: 800, action: "shake" },
    { ms: 450, y: "rest", action: "hop" },
  ],
};

export function isScriptName(name: unknown): name is ScriptName {
  return typeof name === "string" && (scriptNames as readonly string[]).includes(name);
}

export function scriptLength(name: ScriptName): number {
  return idleScripts[name].reduce((total, step) => total + step.ms, 0);
}

/** The height at which the pet sits in the armchair: its hip 2 × scale above the seat line. */
export function restHeight(scale: number, lift: number): number {
  return 242 + (22 + lift) * scale;
}

/** The figure sits while it is above the floor. */
export function poseOf(y: number): "sit" | "stand" {
  return y < 285 ? "sit" : "stand";
}
