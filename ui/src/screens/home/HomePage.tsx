import { useEffect, useState } from "preact/hooks";
import { useCommand } from "../../components";
import { DinoHero } from "./DinoHero";
import { RecentBlocks } from "./RecentBlocks";
import { RunningCard } from "./RunningCard";
import { StartCard } from "./StartCard";
import type { StartChoice } from "./sessionStart";
import { useRecentBlocks } from "./useRecentBlocks";
import type { ScreenProps } from "../../ScreenProps";

const firstChoice: StartChoice = { length: 25, customText: "40", pomodoro: false };

/**
 * The first screen: the pet on top, then the start of a focus session or the
 * running one, then the recent blocks. Its choices live only while it is shown.
 */
export function HomePage({ state, setState }: ScreenProps) {
  const [choice, setChoice] = useState(firstChoice);
  // Held here, so that a refusal stays shown when the start card and the running card swap.
  const { error, run } = useCommand(setState);
  const [panelOpen, setPanelOpen] = useState(false);
  const recentBlocks = useRecentBlocks();
  const running = state.session.running;

  useEffect(() => {
    if (!running) setPanelOpen(false);
  }, [running]);

  return (
    <div class="page">
      <DinoHero state={state}>
        {running ? (
          <RunningCard
            state={state}
            setState={setState}
            error={error}
            run={run}
            panelOpen={panelOpen}
            setPanelOpen={setPanelOpen}
          />
        ) : (
          <StartCard state={state} setState={setState} choice={choice} setChoice={setChoice} error={error} run={run} />
        )}
      </DinoHero>
      <RecentBlocks lines={recentBlocks} />
    </div>
  );
}
