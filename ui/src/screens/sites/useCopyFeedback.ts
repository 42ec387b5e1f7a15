import { useEffect, useRef, useState } from "preact/hooks";
import { useText } from "../../i18n";

const CONFIRM_MS = 2_500;

// Copies a text and shows which text was copied for 2.5 s. Each copy starts
// its own timer and none cancels another, so the earliest timer also ends a
// later copy's confirmation.
export function useCopyFeedback() {
  const t = useText();
  const [copied, setCopied] = useState("");
  const [error, setError] = useState("");
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => () => timers.current.forEach(clearTimeout), []);

  const copy = async (text: string) => {
    setError("");
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      setError(t("guide.copyFail"));
      return;
    }
    setCopied(text);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setCopied("");
    }, CONFIRM_MS);
    timers.current.add(timer);
  };

  return { copied, error, copy };
}
