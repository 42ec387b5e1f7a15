import { dataKey, useText } from "../../i18n";
import { DinoScene } from "../../pet/scene/DinoScene";
import type { AppState, WardrobeSlot } from "../../state";
import { NameEditor } from "./NameEditor";
import { ProgressBar } from "./ProgressBar";
import { minutesLeft, progressPercent, sceneProgress } from "./petProgress";

export interface Preview {
  slot: WardrobeSlot;
  id: string;
}

interface PetCardProps {
  state: AppState;
  preview: Preview | null;
  onRename: (name: string) => void;
}

/** The pet in its room wearing any previewed item, beside its name, level and progress. */
export function PetCard({ state, preview, onRename }: PetCardProps) {
  const t = useText();
  const { dino, pet } = state;
  const left = minutesLeft(dino);
  const equipped = preview ? { ...pet.equipped, [preview.slot]: preview.id } : pet.equipped;
  let hint: string;
  if (dino.level === 0) hint = t("dino.eggHint", { n: left });
  else if (dino.nextLevelMin === null) hint = t("dino.maxed");
  else hint = t("dino.toNext", { n: left, level: dino.level + 1 });

  return (
    <div class="dino-card">
      <div class="dino-card-stage">
        <DinoScene
          stage={dino.stage}
          mood={dino.mood}
          progress={sceneProgress(dino)}
          equipped={equipped}
          label={t("dino.alt", { name: dino.name })}
        />
        {preview && <span class="try-tag">{t("dinoPage.tryingOn", { item: t(dataKey("item", preview.id)) })}</span>}
      </div>
      <div class="dino-card-info">
        <NameEditor key={dino.name} name={dino.name} onRename={onRename} />
        {dino.level === 0 ? (
          <p class="level-big">{t("dino.stage.egg")}</p>
        ) : (
          <p class="level-big">
            {t("dino.level", { n: dino.level })} <span class="muted">/ {dino.maxLevel}</span>
          </p>
        )}
        <ProgressBar percent={progressPercent(dino)} label={hint} />
        <p class="small muted">{hint}</p>
        <p class="small muted">{t("dinoPage.levelHint")}</p>
      </div>
    </div>
  );
}
