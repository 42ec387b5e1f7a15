import { ToggleSwitch } from "../../components";

export interface PresetItem {
  id: string;
  name: string;
  hint?: string;
}

interface Props {
  items: PresetItem[];
  enabled: string[];
  onToggle: (id: string, value: boolean) => void;
}

// Built-in presets as tiles with a switch each. The grid keeps nothing: a
// tile changes only when the caller's enabled list does.
export function PresetGrid({ items, enabled, onToggle }: Props) {
  return (
    <div class="preset-grid">
      {items.map((item) => {
        const on = enabled.includes(item.id);
        return (
          <div key={item.id} class={on ? "tile on" : "tile"}>
            <div>
              <div class="tile-name">{item.name}</div>
              {item.hint ? <div class="small muted">{item.hint}</div> : null}
            </div>
            <ToggleSwitch checked={on} label={item.name} onChange={(value) => onToggle(item.id, value)} />
          </div>
        );
      })}
    </div>
  );
}
