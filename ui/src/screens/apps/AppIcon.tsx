import { useEffect, useReducer } from "preact/hooks";
import { appIcons, type IconBatcher } from "./iconBatcher";

interface Props {
  path: string | null | undefined;
  name: string;
  batcher?: IconBatcher;
}

// A program's 20 px icon, or its first letter until (or unless) one comes.
export function AppIcon({ path, name, batcher = appIcons }: Props) {
  const [, bump] = useReducer((n: number, _: void) => n + 1, 0);

  useEffect(() => {
    if (!path) return;
    const unsubscribe = batcher.subscribe(() => bump());
    batcher.request(path);
    return unsubscribe;
  }, [path, batcher]);

  const value = path ? batcher.get(path) : undefined;
  if (value) return <img class="app-icon" width={20} height={20} alt="" src={`data:image/png;base64,${value}`} />;
  const letter = name ? [...name][0].toUpperCase() : "?";
  return (
    <span class="app-icon ph" aria-hidden="true">
      {letter}
    </span>
  );
}
