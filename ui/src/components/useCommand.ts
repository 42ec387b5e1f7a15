import { useEffect, useRef, useState } from "preact/hooks";
import { errorText } from "../api";

/** Runs one command; resolves once it is answered or refused, never rejects. */
export interface RunCommand<T> {
  (command: () => Promise<T>): Promise<void>;
  <U>(command: () => Promise<U>, take: (answer: U) => void): Promise<void>;
}

export interface Command<T> {
  /** The last refusal's text, for the screen's `ErrorLine`; empty while there is none. */
  error: string;
  /** A command of this screen is under way. */
  busy: boolean;
  run: RunCommand<T>;
}

/**
 * How a screen runs the native side's commands and shows their refusals: the
 * error is cleared as a command starts, its answer goes to `take` (the
 * screen's usual taker, mostly the root's state setter, unless the call
 * names another), and a refusal's text becomes the error. An answer is
 * handed on even when the screen has gone meanwhile; only the gone screen's
 * own error and busy flag are left alone.
 */
export function useCommand<T>(take: (answer: T) => void, textOf: (reason: unknown) => string = errorText): Command<T> {
  const [error, setError] = useState("");
  const [pending, setPending] = useState(0);
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  const run = async <U>(command: () => Promise<U>, taker?: (answer: U) => void) => {
    setError("");
    setPending((n) => n + 1);
    let answer: U;
    try {
      answer = await command();
    } catch (reason) {
      if (shown.current) {
        setPending((n) => n - 1);
        setError(textOf(reason));
      }
      return;
    }
    if (shown.current) setPending((n) => n - 1);
    (taker ?? (take as unknown as (answer: U) => void))(answer);
  };
  return { error, busy: pending > 0, run: run as RunCommand<T> };
}
