import type { ComponentChildren } from "preact";

interface SettingRowProps {
  title: ComponentChildren;
  description?: string;
  /** Lines under the description. */
  notes?: ComponentChildren;
  children: ComponentChildren;
}

/** One preference: its title and description on the left, its control on the right. */
export function SettingRow({ title, description, notes, children }: SettingRowProps) {
  return (
    <div class="setting">
      <div>
        <div class="setting-title">{title}</div>
        {description ? <div class="small muted">{description}</div> : null}
        {notes}
      </div>
      {children}
    </div>
  );
}
