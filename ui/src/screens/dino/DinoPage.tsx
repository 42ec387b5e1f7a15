import { useState } from "preact/hooks";
import { api, errorMessageText } from "../../api";
import { ErrorLine, PageHeader, useCommand } from "../../components";
import { useText } from "../../i18n";
import { ColorRow } from "./ColorRow";
import { PetCard, type Preview } from "./PetCard";
import { WardrobeSection } from "./WardrobeSection";
import type { ScreenProps } from "../../ScreenProps";

/** The pet's own screen: its room and details, its colour and its wardrobe with try-on. */
export function DinoPage({ state, setState }: ScreenProps) {
  const t = useText();
  const [preview, setPreview] = useState<Preview | null>(null);
  // A text refusal shows as it is, an error object by its message.
  const { error, run } = useCommand(setState, errorMessageText);

  return (
    <div class="page">
      <PageHeader title={t("dinoPage.title")} />
      <PetCard state={state} preview={preview} onRename={(name) => run(() => api.setDinoName(name))} />
      <ErrorLine text={error} />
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
