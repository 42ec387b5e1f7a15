import type { ComponentChildren } from "preact";
import { useText } from "../../i18n";
import { DinoScene } from "../../pet/scene/DinoScene";
import type { AppState } from "../../state";
import { ProgressBar } from "../dino/ProgressBar";
import { minutesLeft, progressPercent, sceneProgress } from "../dino/petProgress";

/** The pet in its room on top of the home screen, the focus card over its lower edge, and its level below. */
export function DinoHero({ state, children }: { state: AppState; children: ComponentChildren }) {
  const t = useText();
  const { dino } = state;
  const left = minutesLeft(dino);
  return (
    <section class="dino-hero">
      <div class="dino-stage">
        <DinoScene
          stage={dino.stage}
          mood={dino.mood}
          progress={sceneProgress(dino)}
          equipped={state.pet.equipped}
          label={t("dino.alt", { name: dino.name })}
        />
      </div>
      {children}
      <div class="dino-meta">
        <div class="row">
          <strong>{dino.name}</strong>
          <span class="badge">{dino.level === 0 ? t("dino.stage.egg") : t("dino.level", { n: dino.level })}</span>
        </div>
        <p>{dino.stage === "egg" ? t("dino.eggHint", { n: left }) : t(`dino.mood.${dino.mood}`)}</p>
        <ProgressBar percent={progressPercent(dino)} />
        <p class="small muted">
          {dino.nextLevelMin === null ? t("dino.maxed") : t("dino.toNext", { n: left, level: dino.level + 1 })}
        </p>
      </div>
    </section>
  );
}
