import { useText } from "../../i18n";
import { dinoColors, swatchHue } from "../../pet/hue";
import { CheckBoldIcon } from "./dinoIcons";

/** The eight pet colours as round swatches; the current one is marked. */
export function ColorRow({ current, onChoose }: { current: string; onChoose: (color: string) => void }) {
  const t = useText();
  return (
    <section class="stack">
      <h2>{t("dinoPage.color")}</h2>
      <div class="color-row" role="radiogroup" aria-label={t("dinoPage.color")}>
        {dinoColors.map((color) => {
          const on = color === current;
          const name = t(`color.${color}`);
          return (
            <button
              key={color}
              type="button"
              role="radio"
              aria-checked={on}
              aria-label={name}
              title={name}
              class={on ? "color-dot on" : "color-dot"}
              style={{ background: `hsl(${swatchHue(color)} 58% 54%)` }}
              onClick={() => onChoose(color)}
            >
              {on && <CheckBoldIcon size={20} />}
            </button>
          );
        })}
      </div>
    </section>
  );
}
