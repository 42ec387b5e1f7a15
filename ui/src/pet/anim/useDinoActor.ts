import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { createActor, type ActorController, type ActorView, type RestPose } from "./actor";
import { idleMood, runIdleScheduler } from "./idleScheduler";
import { restingAction } from "./restingAction";
import { restHeight } from "./scripts";

export interface DinoActorInput {
  mood: string;
  /** False while the pet is still an egg. */
  enabled: boolean;
  reduceMotion: boolean;
  scale: number;
  lift: number;
}

export interface DinoActor extends ActorView {
  /** Plays a script the page asked for ("dino:play"); it outlives a change of the resting pose. */
  play(name: unknown): void;
  clearPlane(): void;
}

/** The pet as the room scene's actor: its resting pose, the scripts it plays and its idle scheduler. */
export function useDinoActor({ mood, enabled, reduceMotion, scale, lift }: DinoActorInput): DinoActor {
  const rest: RestPose = { action: restingAction(mood, mood === "focused"), y: restHeight(scale, lift) };
  const restRef = useRef(rest);
  restRef.current = rest;

  const controller = useRef<ActorController | null>(null);
  const [view, setView] = useState<ActorView>(() => {
    controller.current = createActor(() => restRef.current, (next) => setView(next));
    return controller.current.view();
  });
  const actor = controller.current!;

  useEffect(() => () => actor.dispose(), [actor]);

  useEffect(() => {
    actor.restChanged();
  }, [actor, rest.action, rest.y]);

  useEffect(() => {
    if (!enabled) actor.stop();
  }, [actor, enabled]);

  const idle = enabled && !reduceMotion && idleMood(mood);
  useEffect(
    () =>
      idle
        ? runIdleScheduler({ playing: actor.playing, lastScript: actor.lastScript, play: (name) => actor.play(name, "idle") })
        : undefined,
    [actor, idle],
  );

  const request = useMemo(() => (name: unknown) => actor.play(name, "request"), [actor]);
  return { ...view, play: request, clearPlane: actor.clearPlane };
}
