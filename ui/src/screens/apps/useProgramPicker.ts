import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../api";
import type { AppEntry } from "../../state";

export type PickerSource = "running" | "installed";

const listers: Record<PickerSource, () => Promise<AppEntry[]>> = {
  running: () => api.listRunningApps(),
  installed: () => api.listInstalledApps(),
};

export interface ProgramPicker {
  source: PickerSource | null;
  entries: AppEntry[];
  loading: boolean;
  filter: string;
  setFilter(filter: string): void;
  choose(source: PickerSource): void;
}

// Each choice numbers its request; only the answer to the latest one fills
// the list, so a slow answer for the source the user left never lands in
// the other source's list. A rejected request leaves the loading line.
export function useProgramPicker(): ProgramPicker {
  const [source, setSource] = useState<PickerSource | null>(null);
  const [entries, setEntries] = useState<AppEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [filter, setFilter] = useState("");
  const latest = useRef(0);

  useEffect(
    () => () => {
      latest.current = -1;
    },
    [],
  );

  const choose = (next: PickerSource) => {
    const ticket = ++latest.current;
    setSource(next);
    setLoading(true);
    setFilter("");
    listers[next]().then(
      (answer) => {
        if (ticket !== latest.current) return;
        setEntries(Array.isArray(answer) ? answer : []);
        setLoading(false);
      },
      () => {},
    );
  };

  return { source, entries, loading, filter, setFilter, choose };
}
