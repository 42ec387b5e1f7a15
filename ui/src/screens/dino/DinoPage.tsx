import { useState } from "preact/hooks";
import { api } from "../../api";
import { PageHeader } from "../../components";
import { useText } from "../../i18n";
import { ColorRow } from "./ColorRow";
import { PetCard, type Preview } from "./PetCard";
import { usePetCommand } from "./usePetCommand";
import { WardrobeSection } from "./WardrobeSection";
import type { ScreenProps } from "../../ScreenProps";

/** The pet's own screen: its room and details, its colour and its wardrobe with try-on. */
export function DinoPage({ state, setState }: ScreenProps) {
  const t = useText();
  const [preview, setPreview] = useState<Preview | null>(null);
  const { error, run } = usePetCommand(setState);

  return (
    <div class="page">
      <PageHeader title={t("dinoPage.title")} />
      <PetCard state={state} preview={preview} onRename={(name) => run(() => api.setDinoName(name))} />
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
      <ColorRow current={state.pet.color} onChoose={(color) => run(() => api.setDinoColor(color))} />
      <WardrobeSection
        pet={state.pet}
        preview={preview}
        onPreview={setPreview}
        onEquip={(id) => {
          setPreview(null);
          run(() => api.equipItem(id));
        }}
        onUnequip={(slot) => {
          setPreview(null);
          run(() => api.unequipItem(slot));
        }}
      />
    </div>
  );
}
