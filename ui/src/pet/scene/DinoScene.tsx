import { useEffect, useRef } from "preact/hooks";
import type { WardrobeSlot } from "../../state";
import { DinoRig } from "../DinoRig";
import { stageRig } from "../rig";
import { useDinoActor } from "../anim/useDinoActor";
import { poseOf } from "../anim/scripts";
import { useSceneClock } from "../anim/useSceneClock";
import { DinoEgg } from "./DinoEgg";
import { DinoRoom } from "./DinoRoom";
import { PaperPlane } from "./PaperPlane";
import { useDinoPlayRequests } from "./useDinoPlayRequests";
import { useDocumentHidden } from "./useDocumentHidden";
import { useReducedMotion } from "./useReducedMotion";

export interface DinoSceneProps {
  stage: string;
  mood: string;
  /** 0 to 1: how far the egg is towards hatching. */
  progress: number;
  equipped: Partial<Record<WardrobeSlot, string>>;
  label: string;
}

/** Where the egg stands on the armchair. */
const EGG_PLACE = "translate(174 252) scale(0.82)";

/**
 * The pet's room with the egg on the armchair or, once hatched, the pet as
 * an actor that rests, plays its scripts and throws paper planes. Its
 * motions run on the page clock, faster while a script plays, and hold
 * while the document is hidden.
 */
export function DinoScene({ stage, mood, progress, equipped, label }: DinoSceneProps) {
  const egg = stage === "egg";
  const rig = egg ? { scale: 1, lift: 0 } : stageRig(stage);
  const reduceMotion = useReducedMotion();
  const hidden = useDocumentHidden();
  const { actor, plane, playing, play, clearPlane } = useDinoActor({
    mood,
    enabled: !egg,
    reduceMotion,
    scale: rig.scale,
    lift: rig.lift,
  });
  useDinoPlayRequests(!egg, play);
  const drawing = useRef<SVGSVGElement>(null);
  useSceneClock(drawing, playing);

  // Without motion a plane would never fly off, so it is not kept.
  useEffect(() => {
    if (plane && reduceMotion) clearPlane();
  }, [plane, reduceMotion, clearPlane]);

  const actorStyle = { "--ax": `${actor.x}px`, "--ay": `${actor.y}px`, "--dur": `${actor.dur}ms` };
  return (
    <svg ref={drawing} class={hidden ? "dino-scene dino-paused" : "dino-scene"} viewBox="0 0 520 340" role="img" aria-label={label}>
      <DinoRoom lampOn={mood === "focused" || (!egg && actor.action === "study")} />
      {egg ? (
        <g transform={EGG_PLACE}>
          <DinoEgg progress={progress} />
        </g>
      ) : (
        <g class="actor" style={actorStyle} data-action={actor.action} data-dir={actor.dir} data-pose={poseOf(actor.y)}>
          <g class="hop">
            <g transform={`scale(${rig.scale})`}>
              <DinoRig mood={mood} action={actor.action} stage={stage} equipped={equipped} />
            </g>
          </g>
        </g>
      )}
      {plane && !egg && !reduceMotion && <PaperPlane key={plane.id} plane={plane} onDone={clearPlane} />}
    </svg>
  );
}
