// Which eyes and mouth the pet shows: the action decides first, then the mood.

export const expressions = ["normal", "mutlu-kapali", "cok-mutlu", "uykulu", "uzgun", "quorli", "saskin"] as const;

export type Expression = (typeof expressions)[number];

export interface Face {
  eyes: Expression;
  mouth: Expression;
}

const byAction: Record<string, Face> = {
  study: { eyes: "quorli", mouth: "quorli" },
  fold: { eyes: "quorli", mouth: "quorli" },
  read: { eyes: "normal", mouth: "mutlu-kapali" },
  sip: { eyes: "mutlu-kapali", mouth: "mutlu-kapali" },
  nap: { eyes: "mutlu-kapali", mouth: "uykulu" },
  sad: { eyes: "uzgun", mouth: "uzgun" },
  cheer: { eyes: "cok-mutlu", mouth: "cok-mutlu" },
  dance: { eyes: "cok-mutlu", mouth: "cok-mutlu" },
  throw: { eyes: "cok-mutlu", mouth: "cok-mutlu" },
  shake: { eyes: "cok-mutlu", mouth: "cok-mutlu" },
  stretch: { eyes: "mutlu-kapali", mouth: "saskin" },
  look: { eyes: "saskin", mouth: "uykulu" },
};

const byMood: Record<string, Face> = {
  focused: { eyes: "quorli", mouth: "quorli" },
  sleepy: { eyes: "uykulu", mouth: "uykulu" },
  sad: { eyes: "uzgun", mouth: "uzgun" },
  relaxed: { eyes: "mutlu-kapali", mouth: "mutlu-kapali" },
};

const own = (table: Record<string, Face>, key: string | null | undefined): Face | undefined =>
  key != null && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;

export function expressionFor(mood: string, action?: string | null): Face {
  return own(byAction, action) ?? own(byMood, mood) ?? { eyes: "normal", mouth: "normal" };
}

/** Open eyes blink now and then; closed ones don't. */
export function blinks(eyes: Expression): boolean {
  return eyes === "normal" || eyes === "quorli" || eyes === "saskin" || eyes === "uzgun";
}
