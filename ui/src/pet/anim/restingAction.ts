// What the pet does in its armchair between scripts.

const byMood: Record<string, string> = {
  relaxed: "sip",
  sleepy: "nap",
  sad: "sad",
};

/** "study" while a focus phase runs or the pet is focused; else the mood's own action, "read" by default. */
export function restingAction(mood: string, focusRunning: boolean): string {
  if (focusRunning || mood === "focused") return "study";
  return Object.prototype.hasOwnProperty.call(byMood, mood) ? byMood[mood]! : "read";
}
