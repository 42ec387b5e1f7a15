import { useEffect, useRef, useState } from "preact/hooks";
import { useText } from "../../i18n";
import { listen, type UnlistenFn } from "../../native";

const KEPT = 8;

/**
 * Lines about what was blocked while the screen is shown, newest first. Each
 * line is finished text in the language of the moment it came.
 */
export function useRecentBlocks(): string[] {
  const t = useText();
  const text = useRef(t);
  text.current = t;
  const [lines, setLines] = useState<string[]>([]);

  useEffect(() => {
    let gone = false;
    let unlisten: UnlistenFn | undefined;
    listen("blocked", (payload) => {
      const line = `${new Date().toLocaleTimeString()}  ${text.current("home.blockedItem", { name: payload.name })}`;
      setLines((previous) => [line, ...previous].slice(0, KEPT));
    }).then(
      (remove) => {
        if (gone) remove();
        else unlisten = remove;
      },
      () => {},
    );
    return () => {
      gone = true;
      unlisten?.();
    };
  }, []);

  return lines;
}
