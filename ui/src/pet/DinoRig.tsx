import { useId } from "preact/hooks";
import type { WardrobeSlot } from "../state";
import { DinoBook, DinoHandProps } from "./DinoProps";
import { blinks, expressionFor, expressions } from "./expression";
import { eyeImages, mouthImages, partImages } from "./parts";
import { type Rect, bodySpace, headSpace, partRects, pivotStyle, rigPivots, stageRig, tailClip } from "./rig";
import { BackRear, ClothingLayer, HeadItems, NeckItem } from "./wardrobe";

export interface DinoRigProps {
  mood: string;
  action?: string | null;
  stage?: string;
  equipped?: Partial<Record<WardrobeSlot, string>>;
}

function Part({ href, rect, class: className }: { href: string; rect: Rect; class?: string }) {
  return <image class={className} href={href} x={rect.x} y={rect.y} width={rect.width} height={rect.height} preserveAspectRatio="none" />;
}

function Legs({ only }: { only?: "left" }) {
  return (
    <>
      <g class="leg leg-l" style={pivotStyle(rigPivots.hipL)}>
        <Part class="skin" href={partImages.bacakSol} rect={partRects.legL} />
      </g>
      {only !== "left" && (
        <g class="leg leg-r" style={pivotStyle(rigPivots.hipR)}>
          <Part class="skin" href={partImages.bacakSag} rect={partRects.legR} />
        </g>
      )}
    </>
  );
}

function Arms({ left, right }: { left: string; right: string }) {
  return (
    <>
      <g class="arm arm-l" style={pivotStyle(rigPivots.shoulderL)}>
        <Part class="skin" href={left} rect={partRects.armL} />
      </g>
      <g class="arm arm-r" style={pivotStyle(rigPivots.shoulderR)}>
        <Part class="skin" href={right} rect={partRects.armR} />
      </g>
    </>
  );
}

/**
 * The pet, drawn in rig units from its part pictures. It holds no state:
 * the mood and action choose the face, and the style sheet moves the
 * groups by their classes and pivots and tints the skin through the
 * document's one `dino-hue` filter (DinoHueFilter).
 */
export function DinoRig({ mood, action, stage, equipped = {} }: DinoRigProps) {
  const uid = useId().replace(/[^A-Za-z0-9_-]/g, "");
  const rig = stageRig(stage);
  const face = expressionFor(mood, action);
  const blinking = blinks(face.eyes);
  const neck = rigPivots.neck;
  const { kafa, govde, kolSol, kolSag, kolSolUst, kolSagUst } = partImages;
  const legStretch = `scale(1 ${rig.leg})`;
  const tailPoints = tailClip.map((p) => `${p.x},${p.y}`).join(" ");

  return (
    <g class="dino">
      <defs>
        <clipPath id={`tail${uid}`}>
          <polygon points={tailPoints} transform={`translate(0 ${-rig.lift})`} />
        </clipPath>
      </defs>
      <g class="flip">
        <g class="rig">
          <g transform={legStretch}>
            <Legs />
          </g>
          <g transform={`translate(0 ${-rig.lift})`}>
            <g class="torso" style={pivotStyle(rigPivots.hip)}>
              <g transform={bodySpace}>
                <BackRear id={equipped.back} />
              </g>
              <g class="arms-back arms-under">
                <Arms left={kolSol} right={kolSag} />
              </g>
              <g class="body" style={pivotStyle(rigPivots.hip)}>
                <Part class="skin" href={govde} rect={partRects.body} />
                <g transform={bodySpace}>
                  <ClothingLayer uid={uid} body={equipped.body} back={equipped.back} />
                </g>
              </g>
              <g class="arms-back arms-over">
                <Arms left={kolSolUst} right={kolSagUst} />
              </g>
              <g transform={`translate(${neck.x} ${neck.y}) scale(${rig.head}) translate(${-neck.x} ${-neck.y})`}>
                <g class="head" style={pivotStyle(neck)}>
                  <Part class="skin" href={kafa} rect={partRects.head} />
                  {expressions.map((name) => (
                    <Part
                      key={`eyes-${name}`}
                      class={`face-l eyes${name === face.eyes ? (blinking ? " on blinks" : " on") : ""}`}
                      href={eyeImages[name]}
                      rect={partRects.head}
                    />
                  ))}
                  {blinking && <Part class="face-l blink" href={eyeImages["mutlu-kapali"]} rect={partRects.head} />}
                  {expressions.map((name) => (
                    <Part
                      key={`mouth-${name}`}
                      class={`face-l mouth${name === face.mouth ? " on" : ""}`}
                      href={mouthImages[name]}
                      rect={partRects.head}
                    />
                  ))}
                  <g transform={headSpace}>
                    <HeadItems face={equipped.face} head={equipped.head} />
                  </g>
                </g>
              </g>
              <g transform={bodySpace}>
                <NeckItem id={equipped.neck} />
              </g>
              <g transform={`translate(0 ${rig.lift})`} clip-path={`url(#tail${uid})`}>
                <g transform={legStretch}>
                  <Legs only="left" />
                </g>
              </g>
              <DinoBook />
              <g class="arms-front">
                <Arms left={kolSol} right={kolSag} />
              </g>
              <DinoHandProps />
            </g>
          </g>
        </g>
      </g>
    </g>
  );
}
