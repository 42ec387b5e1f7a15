import { useEffect, useRef, useState } from "preact/hooks";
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
  useEffect(() => (idle ? runIdleScheduler(actor) : undefined), [actor, idle]);

  return { ...view, play: actor.play, clearPlane: actor.clearPlane };
}
