// The pet as an actor in its room: where it stands, what it does, which way
// it faces, and how long the current step takes. Scripts are played as timed
// steps; between scripts the pet sits in the armchair in its resting pose.
import { REST_X, idleScripts, isScriptName, type ScriptName, type ScriptStep } from "./scripts";

export type Direction = "right" | "left";

export interface ActorState {
  x: number;
  y: number;
  action: string;
  dir: Direction;
  /** Duration of the current step in ms: the move to (x, y) and a hop take this long. */
  dur: number;
}

/** A thrown paper plane; every throw has a new id, so its flight starts afresh. */
export interface Plane {
  id: number;
  x: number;
  y: number;
}

export interface ActorView {
  actor: ActorState;
  plane: Plane | null;
  /** A script is playing. */
  playing: boolean;
}

/**
 * Who asked for a script: the idle scheduler, or the page through "dino:play"
 * (the celebration after a session), which outlives a change of the pose.
 */
export type ScriptSource = "idle" | "request";

/** The armchair pose the pet returns to: its resting action and the seat's height. */
export interface RestPose {
  action: string;
  y: number;
}

export interface ActorController {
  view(): ActorView;
  /** Plays a script from its start, cancelling the one that plays; other names do nothing. */
  play(name: unknown, source: ScriptSource): void;
  /**
   * The resting pose changed (a new mood, a session started). An idle script
   * is cancelled and the pet takes the new pose at once; a requested one goes
   * on and ends in the new pose.
   */
  restChanged(): void;
  /** Cancels every pending step and seats the pet. */
  stop(): void;
  clearPlane(): void;
  playing(): boolean;
  lastScript(): ScriptName | null;
  /** Cancels every pending step; nothing changes afterwards. */
  dispose(): void;
}

const SETTLE_MS = 50;
const SEAT_MS = 600;
const PLANE_DX = 34;
const PLANE_DY = -88;

export function initialActor(rest: RestPose): ActorState {
  return { x: REST_X, y: rest.y, action: rest.action, dir: "right", dur: SEAT_MS };
}

export function createActor(rest: () => RestPose, onChange: (view: ActorView) => void): ActorController {
  let view: ActorView = { actor: initialActor(rest()), plane: null, playing: false };
  let timers: ReturnType<typeof setTimeout>[] = [];
  let isPlaying = false;
  let source: ScriptSource = "idle";
  let last: ScriptName | null = null;
  let planes = 0;

  const update = (next: ActorView) => {
    view = next;
    onChange(view);
  };

  // Every cancel clears the playing flag too, or the idle scheduler would
  // wait for a script that never ends.
  const cancel = () => {
    for (const timer of timers) clearTimeout(timer);
    timers = [];
    isPlaying = false;
  };

  const seat = () => {
    const pose = rest();
    const { actor } = view;
    const seated = actor.x === REST_X && actor.y === pose.y && actor.action === pose.action && actor.dur === SEAT_MS;
    if (seated && !view.playing) return;
    update({ ...view, actor: { ...actor, x: REST_X, y: pose.y, action: pose.action, dur: SEAT_MS }, playing: false });
  };

  const apply = (step: ScriptStep, dir: Direction | undefined) => {
    const previous = view.actor;
    const actor: ActorState = {
      x: step.x ?? previous.x,
      y: step.y === "rest" ? rest().y : (step.y ?? previous.y),
      action: step.action ?? previous.action,
      dir: dir ?? previous.dir,
      dur: step.ms,
    };
    let plane = view.plane;
    if (step.launch) {
      planes += 1;
      plane = { id: planes, x: actor.x + PLANE_DX, y: actor.y + PLANE_DY };
    }
    update({ actor, plane, playing: true });
  };

  // The first step starts at once; the others wait for their time.
  const at = (ms: number, run: () => void) => {
    if (ms === 0) run();
    else timers.push(setTimeout(run, ms));
  };

  return {
    view: () => view,
    play(name, from) {
      if (!isScriptName(name)) return;
      cancel();
      isPlaying = true;
      source = from;
      last = name;
      let t = 0;
      let x = REST_X;
      for (const step of idleScripts[name]) {
        let dir: Direction | undefined;
        if (step.x !== undefined && step.x !== x) {
          dir = step.x > x ? "right" : "left";
          x = step.x;
        }
        at(t, () => apply(step, dir));
        t += step.ms;
      }
      at(t + SETTLE_MS, () => {
        timers = [];
        isPlaying = false;
        seat();
      });
    },
    restChanged() {
      if (isPlaying && source === "request") return;
      cancel();
      seat();
    },
    stop() {
      cancel();
      seat();
    },
    clearPlane() {
      if (view.plane) update({ ...view, plane: null });
    },
    playing: () => isPlaying,
    lastScript: () => last,
    dispose: cancel,
  };
}
