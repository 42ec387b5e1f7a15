import type { AppState, SetState } from "./state";

/** What the main layout hands to a screen: the root's state and its setter. */
export interface ScreenProps {
  state: AppState;
  setState: SetState;
}
