import { useEffect, useRef } from "preact/hooks";

/** The page's own request to play a pet script, dispatched on the window with the script's name as detail. */
export const DINO_PLAY_EVENT = "dino:play";

/** Plays the script of every "dino:play" request while `listening` holds. */
export function useDinoPlayRequests(listening: boolean, play: (name: unknown) => void): void {
  const playRef = useRef(play);
  playRef.current = play;
  useEffect(() => {
    if (!listening) return;
    const onRequest = (event: Event) => playRef.current((event as CustomEvent<unknown>).detail);
    window.addEventListener(DINO_PLAY_EVENT, onRequest);
    return () => window.removeEventListener(DINO_PLAY_EVENT, onRequest);
  }, [listening]);
}
