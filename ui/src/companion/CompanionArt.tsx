import { useRef } from "preact/hooks";
import sandalye from "../../art/sandalye.svg";
import { DinoRig } from "../pet/DinoRig";
import { restingAction } from "../pet/anim/restingAction";
import { useSceneClock } from "../pet/anim/useSceneClock";
import { stageRig } from "../pet/rig";
import { DinoEgg } from "../pet/scene/DinoEgg";
import type { PetStateView } from "../state";
import type { WindowDragHandlers } from "./useWindowDrag";

interface CompanionArtProps {
  pet: PetStateView;
  cheer: boolean;
  paused: boolean;
  drag: WindowDragHandlers;
}

/** What the companion shows now: cheering after a recorded session, else the mood's resting action. */
export function companionAction({ dino, session }: Pick<PetStateView, "dino" | "session">, cheer: boolean): string {
  if (cheer) return "cheer";
  return restingAction(dino.mood, session.running && session.phase !== "break");
}

/** The pet in its armchair over a soft shadow, or the egg before it hatches; nothing else. */
export function CompanionArt({ pet, cheer, paused, drag }: CompanionArtProps) {
  const { dino } = pet;
  const rig = stageRig(dino.stage);
  const action = companionAction(pet, cheer);
  const drawing = useRef<SVGSVGElement>(null);
  useSceneClock(drawing, cheer);
  return (
    <svg
      ref={drawing}
      class={paused ? "dino-scene companion-art dino-paused" : "dino-scene companion-art"}
      viewBox="-110 -198 220 256"
      role="img"
      aria-label={dino.name}
      {...drag}
    >
      <ellipse class="companion-shadow" cx={0} cy={46.195} rx={62} ry={6} />
      <image href={sandalye} x={-65} y={-90.805} width={130} height={139} preserveAspectRatio="none" />
      {dino.stage === "egg" ? (
        <g transform="translate(0 4)">
          <DinoEgg progress={dino.progress} />
        </g>
      ) : (
        <g transform={`translate(0 ${(22 + rig.lift) * rig.scale - 14})`}>
          <g class="actor" style={{ "--ax": "0px", "--ay": "0px" }} data-pose="sit" data-dir="right" data-action={action}>
            <g transform={`scale(${rig.scale})`}>
              <DinoRig mood={dino.mood} action={action} stage={dino.stage} equipped={pet.pet.equipped} />
            </g>
          </g>
        </g>
      )}
    </svg>
  );
}
