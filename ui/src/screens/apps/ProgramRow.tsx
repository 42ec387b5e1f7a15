import type { ComponentChildren } from "preact";
import { AppIcon } from "./AppIcon";

interface Props {
  name: string;
  exe: string;
  path: string | null;
  children: ComponentChildren;
}

// One program of a list: its icon, name and executable name, then its action.
export function ProgramRow({ name, exe, path, children }: Props) {
  return (
    <li>
      <span class="app-row">
        <AppIcon path={path} name={name} />
        <span>
          {name} <span class="small muted mono">{exe}</span>
        </span>
      </span>
      {children}
    </li>
  );
}
