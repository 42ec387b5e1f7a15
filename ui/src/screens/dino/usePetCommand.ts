import { useState } from "preact/hooks";
import { errorMessageText } from "../../api";
import type { AppState, SetState } from "../../state";

/**
 * Runs the pet page's commands: the error is cleared first, an answer
 * replaces the state, and a failure's text becomes the error.
 */
export function usePetCommand(setState: SetState): { error: string; run: (command: () => Promise<AppState>) => void } {
  const [error, setError] = useState("");
  const run = (command: () => Promise<AppState>) => {
    setError("");
    command().then(setState, (reason) => setError(errorMessageText(reason)));
  };
  return { error, run };
}
