import { createContext, type ComponentChildren } from "preact";
import { useContext, useMemo } from "preact/hooks";
import { pagePlatform } from "../platform";
import { makeTranslator, type Translate } from "./translator";

const TextContext = createContext<Translate>(makeTranslator("tr", pagePlatform()));

/** Makes the translator of `language`, with the texts of the page's platform, the current one for its children. */
export function TextProvider({ language, children }: { language: string; children?: ComponentChildren }) {
  const translate = useMemo(() => makeTranslator(language, pagePlatform()), [language]);
  return <TextContext.Provider value={translate}>{children}</TextContext.Provider>;
}

/** The current translator; Turkish when no provider stands above. */
export function useText(): Translate {
  return useContext(TextContext);
}
