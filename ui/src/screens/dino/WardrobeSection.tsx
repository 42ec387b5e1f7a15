import { dataKey, useText } from "../../i18n";
import type { PetView, WardrobeItemView, WardrobeSlot } from "../../state";
import { CheckBoldIcon, LockFillIcon } from "./dinoIcons";
import { ItemThumb } from "./ItemThumb";
import type { Preview } from "./PetCard";

export const wardrobeSlots: readonly WardrobeSlot[] = ["head", "face", "neck", "body", "back"];

/** A slot's items by unlock level, keeping the catalogue's order among equal levels. */
export function slotItems(items: readonly WardrobeItemView[], slot: WardrobeSlot): WardrobeItemView[] {
  return items.filter((item) => item.slot === slot).sort((a, b) => a.level - b.level);
}

interface WardrobeSectionProps {
  pet: PetView;
  preview: Preview | null;
  onPreview: (preview: Preview | null) => void;
  onEquip: (id: string) => void;
  onUnequip: (slot: WardrobeSlot) => void;
}

function ItemCard({ item, worn, previewed, onPreview, onEquip }: {
  item: WardrobeItemView;
  worn: boolean;
  previewed: boolean;
  onPreview: (preview: Preview | null) => void;
  onEquip: (id: string) => void;
}) {
  const t = useText();
  const name = t(dataKey("item", item.id));
  const classes = ["item-card", worn && "worn", !item.unlocked && "locked", previewed && "on"].filter(Boolean).join(" ");
  return (
    <div class={classes}>
      <button
        type="button"
        class="item-thumb-btn"
        aria-pressed={previewed}
        aria-label={t("dinoPage.tryOn", { item: name })}
        onClick={() => onPreview(previewed ? null : { slot: item.slot, id: item.id })}
      >
        <ItemThumb slot={item.slot} id={item.id} />
      </button>
      <span class="tile-name">{name}</span>
      {worn ? (
        <span class="claimed-mark">
          <CheckBoldIcon size={14} />
          {t("dinoPage.worn")}
        </span>
      ) : item.unlocked ? (
        <button type="button" class="btn sm" onClick={() => onEquip(item.id)}>
          {t("dinoPage.equip")}
        </button>
      ) : (
        <span class="lock-mark">
          <LockFillIcon size={14} />
          {t("dinoPage.unlocksAt", { n: item.level })}
        </span>
      )}
    </div>
  );
}

/** The wardrobe: each slot's items to try on, wear or take off. */
export function WardrobeSection({ pet, preview, onPreview, onEquip, onUnequip }: WardrobeSectionProps) {
  const t = useText();
  return (
    <>
      {wardrobeSlots.map((slot) => {
        const items = slotItems(pet.items, slot);
        if (items.length === 0) return null;
        const worn = pet.equipped[slot];
        return (
          <section key={slot} class="stack">
            <div class="row between">
              <h2>{t(`slot.${slot}`)}</h2>
              {worn && (
                <button type="button" class="btn ghost sm" onClick={() => onUnequip(slot)}>
                  {t("dinoPage.unequip")}
                </button>
              )}
            </div>
            <div class="item-grid">
              {items.map((item) => (
                <ItemCard
                  key={item.id}
                  item={item}
                  worn={worn === item.id}
                  previewed={preview?.id === item.id && preview.slot === slot}
                  onPreview={onPreview}
                  onEquip={onEquip}
                />
              ))}
            </div>
          </section>
        );
      })}
    </>
  );
}
