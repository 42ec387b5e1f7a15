import type { Platform } from "../platform";
import { en } from "./en";
import { linuxTexts } from "./linuxTexts";
import { tr, type TextKey } from "./tr";

export type { TextKey };

export type TextValues = Readonly<Record<string, string | number>>;

/** Gives the text of a key in the translator's language, with placeholders filled. */
export type Translate = (key: TextKey, values?: TextValues) => string;

/** The families of keys whose last part comes from the native side's data. */
type DataKeyFamily = "item" | "day";

/**
 * The key of a wardrobe item's name (by its id) or of a weekday's short name
 * (by its number). The data may name one the dictionaries do not have yet:
 * the translator then shows the key itself.
 */
export const dataKey = (family: DataKeyFamily, id: string | number): TextKey => `${family}.${id}` as TextKey;

type Dictionary = Readonly<Record<string, string>>;

const turkish: Dictionary = tr;
const dictionaries: Readonly<Record<string, Dictionary>> = { tr, en };

const hasOwn = (object: object, key: string) => Object.prototype.hasOwnProperty.call(object, key);

const placeholder = /\{([^{}]+)\}/g;

// Values come from outside (pet names, browser names, sites), so they are
// inserted as they are: the template is scanned once, a replacement function
// keeps "$&"-style patterns literal, and inserted text is never scanned again.
// Each given name fills its first placeholder only; later ones stay as written.
function fillPlaceholders(text: string, values: TextValues): string {
  const filled = new Set<string>();
  return text.replace(placeholder, (written, name: string) => {
    if (filled.has(name) || !hasOwn(values, name)) return written;
    filled.add(name);
    return String(values[name]);
  });
}

/** Without a platform, the dictionaries' own texts, which are those of Windows. */
export function makeTranslator(language?: string | null, platform?: Platform): Translate {
  const code = language != null && hasOwn(dictionaries, language) ? (language as keyof typeof linuxTexts) : "tr";
  const chosen = platform === "linux" ? { ...dictionaries[code], ...linuxTexts[code] } : dictionaries[code];
  return (key, values) => {
    const text = hasOwn(chosen, key) ? chosen[key] : hasOwn(turkish, key) ? turkish[key] : key;
    return values ? fillPlaceholders(text, values) : text;
  };
}
