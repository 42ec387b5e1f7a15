// The update dialog's own state, kept as long as the main layout exists.
import type { InstallError } from "./installUpdate";
import type { AvailableUpdate } from "./updateCheck";

export interface UpdateDialogState {
  /** The first update found; later finds are dropped. */
  update: AvailableUpdate | null;
  /** "Later" was pressed: hidden for the rest of the run. */
  dismissed: boolean;
  installing: boolean;
  /** The download's fraction from 0 to 1; null when no bar shows. */
  progress: number | null;
  error: InstallError | null;
}

export type UpdateDialogAction =
  | { type: "found"; update: AvailableUpdate }
  | { type: "dismissed" }
  | { type: "installStarted" }
  | { type: "progress"; fraction: number }
  | { type: "installFailed"; error: InstallError };

export const initialUpdateDialog: UpdateDialogState = {
  update: null,
  dismissed: false,
  installing: false,
  progress: null,
  error: null,
};

export function updateDialogReducer(state: UpdateDialogState, action: UpdateDialogAction): UpdateDialogState {
  switch (action.type) {
    case "found":
      return state.update ? state : { ...state, update: action.update };
    case "dismissed":
      return { ...state, dismissed: true };
    case "installStarted":
      return { ...state, installing: true, error: null, progress: 0 };
    case "progress":
      return state.installing ? { ...state, progress: action.fraction } : state;
    case "installFailed":
      return { ...state, installing: false, progress: null, error: action.error };
  }
}

/** Shown while an update is held, "Later" was not pressed and no session runs. */
export function dialogVisible(state: UpdateDialogState, sessionRunning: boolean): boolean {
  return state.update !== null && !state.dismissed && !sessionRunning;
}
