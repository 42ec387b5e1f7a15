import { useEffect, useState } from "preact/hooks";
import { api } from "../api";
import { listen, type UnlistenFn } from "../native";
import type { PetStateView } from "../state";

export const PET_REFRESH_MS = 30_000;
export const CHEER_MS = 2_800;

const RELOAD_EVENTS = ["pet-changed", "session-changed", "dino-event"] as const;

export interface CompanionPet {
  /** None until the first answer. */
  pet: PetStateView | null;
  /** Set for a while after a session was recorded. */
  cheer: boolean;
}

/**
 * The companion's pet: read at start, on the pet, session and dino events and
 * every 30 s. A failed read keeps what was shown. A "celebrate" dino event
 * also makes the pet cheer for 2.8 s.
 */
export function usePetState(): CompanionPet {
  const [pet, setPet] = useState<PetStateView | null>(null);
  const [cheer, setCheer] = useState(false);

  useEffect(() => {
    let alive = true;
    let cheerTimer: ReturnType<typeof setTimeout> | undefined;
    const load = () => {
      api.getPetState().then(
        (answer) => {
          if (alive) setPet(answer);
        },
        () => {},
      );
    };
    load();
    const removers: Promise<UnlistenFn>[] = RELOAD_EVENTS.map((event) =>
      listen(event, (payload) => {
        load();
        if (event !== "dino-event" || payload?.kind !== "celebrate") return;
        setCheer(true);
        clearTimeout(cheerTimer);
        cheerTimer = setTimeout(() => setCheer(false), CHEER_MS);
      }),
    );
    const refresh = setInterval(load, PET_REFRESH_MS);
    return () => {
      alive = false;
      clearInterval(refresh);
      clearTimeout(cheerTimer);
      for (const remover of removers) remover.then((unlisten) => unlisten(), () => {});
    };
  }, []);

  return { pet, cheer };
}
