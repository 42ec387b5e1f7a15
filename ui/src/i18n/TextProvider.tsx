import { createContext, type ComponentChildren } from "preact";
import { useContext, useMemo } from "preact/hooks";
import { makeTranslator, type Translate } from "./translator";

const TextContext = createContext<Translate>(makeTranslator("tr"));

/** Makes the translator of `language` the current one for its children. */
export function TextProvider({ language, children }: { language: string; children?: ComponentChildren }) {
  const translate = useMemo(() => makeTranslator(language), [language]);
  return <TextContext.Provider value={translate}>{children}</TextContext.Provider>;
}

/** The current translator; Turkish when no provider stands above. */
export function useText(): Translate {
  return useContext(TextContext);
}
