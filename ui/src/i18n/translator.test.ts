import { describe, expect, it } from "vitest";
import { en } from "./en";
import { linuxTexts } from "./linuxTexts";
import { makeTranslator, type TextKey } from "./translator";
import { tr } from "./tr";

// Keys as strings: the dictionaries' own, read back from them, and keys they
// may not have, as the data can name them.
const anyKey = (key: string) => key as TextKey;

const placeholdersOf = (text: string) => [...text.matchAll(/\{([^{}]+)\}/g)].map((match) => match[1]).sort();

describe("dictionaries", () => {
  it("hold the same keys in the same order", () => {
    expect(Object.keys(en)).toEqual(Object.keys(tr));
  });

  it("hold 260 keys in 23 groups of the expected sizes, in order of first key", () => {
    const groups = new Map<string, number>();
    for (const key of Object.keys(tr)) {
      const group = key.slice(0, key.indexOf("."));
      groups.set(group, (groups.get(group) ?? 0) + 1);
    }
    expect([...groups]).toEqual([
      ["nav", 7], ["side", 8], ["profile", 1], ["home", 21], ["exit", 6], ["apps", 15], ["sites", 13], ["ext", 1],
      ["guide", 17], ["calendar", 14], ["day", 7], ["stats", 13], ["settings", 32], ["theme", 3], ["wiz", 18],
      ["dino", 11], ["dinoPage", 10], ["slot", 5], ["item", 23], ["color", 8], ["celebrate", 6], ["update", 6],
      ["account", 15],
    ]);
    expect(Object.keys(tr)).toHaveLength(260);
  });

  it("give both languages of a key the same placeholders and no empty text", () => {
    for (const key of Object.keys(tr) as (keyof typeof tr)[]) {
      expect(placeholdersOf(en[key]), key).toEqual(placeholdersOf(tr[key]));
      expect(tr[key].trim(), key).not.toBe("");
      expect(en[key].trim(), key).not.toBe("");
    }
  });

  it("cover every key built at run time", () => {
    const built = [
      ...["home", "dino", "apps", "sites", "calendar", "stats", "settings"].map((id) => `nav.${id}`),
      ...[0, 1, 2, 3, 4, 5, 6].map((day) => `day.${day}`),
      ...["happy", "sleepy", "sad", "focused", "relaxed"].map((mood) => `dino.mood.${mood}`),
      ...["head", "face", "neck", "body", "back"].map((slot) => `slot.${slot}`),
      ...["blue", "teal", "green", "yellow", "orange", "red", "pink", "purple"].map((color) => `color.${color}`),
    ];
    for (const key of built) expect(Object.keys(tr), key).toContain(key);
  });
});

describe("makeTranslator", () => {
  it.each([
    ["en", en],
    ["tr", tr],
    ["de", tr],
    ["", tr],
    ["EN", tr],
    ["toString", tr],
    ["__proto__", tr],
    [undefined, tr],
    [null, tr],
  ])("language %j reads every key from its dictionary", (language, dictionary) => {
    const translate = makeTranslator(language);
    for (const [key, text] of Object.entries(dictionary)) expect(translate(anyKey(key))).toBe(text);
  });

  it.each(["item.new_hat", "nav", "", "toString", "constructor", "__proto__", "hasOwnProperty"])(
    "gives an unknown key %j back as itself",
    (key) => {
      expect(makeTranslator("en")(anyKey(key))).toBe(key);
      expect(makeTranslator("tr")(anyKey(key))).toBe(key);
    },
  );

  it("gives an unknown key back with its placeholders filled", () => {
    expect(makeTranslator("en")(anyKey("x.{n}"), { n: 3 })).toBe("x.3");
  });
});

describe("placeholders", () => {
  const turkish = makeTranslator("tr");
  const english = makeTranslator("en");

  it.each([
    ["both placeholders, 0 written out", turkish, "home.summary", { a: 2, s: 0 }, "2 uygulama ve 0 site engellenecek"],
    ["both placeholders, English", english, "home.summary", { a: 2, s: 0 }, "2 apps and 0 sites will be blocked"],
    ["level before minutes in Turkish", turkish, "dino.toNext", { n: 15, level: 2 }, "Seviye 2 için 15 dk kaldı"],
    ["level after minutes in English", english, "dino.toNext", { n: 15, level: 2 }, "15 min to Level 2"],
    ["order of values does not matter", english, "dino.toNext", { level: 2, n: 15 }, "15 min to Level 2"],
    ["a count without plural forms", english, "apps.processes", { n: 1 }, "1 processes"],
    ["number without grouping", english, "stats.times", { n: 1234567 }, "1234567 times"],
    ["decimal number as the script writes it", english, "stats.times", { n: 0.5 }, "0.5 times"],
    ["missing value keeps its braces", english, "home.summary", { a: 2 }, "2 apps and {s} sites will be blocked"],
    ["no values keeps every placeholder", english, "dino.toNext", undefined, "{n} min to Level {level}"],
    ["value without placeholder is ignored", english, "home.start", { n: 5 }, "Start focus"],
    ["placeholder that is a prototype name stays", english, "x {toString} {n}", { n: 1 }, "x {toString} 1"],
  ])("%s", (_, translate, key, values, expected) => {
    expect(translate(anyKey(key), values)).toBe(expected);
  });

  it("fills only the first occurrence of a name", () => {
    expect(english(anyKey("{n} and {n}"), { n: 7 })).toBe("7 and {n}");
  });

  it.each([
    ["$&", "$& blocked"],
    ["$'", "$' blocked"],
    ["$`", "$` blocked"],
    ["$1", "$1 blocked"],
    ["$$", "$$ blocked"],
    ["$<name>", "$<name> blocked"],
    ["{name}", "{name} blocked"],
    ["{n}", "{n} blocked"],
    ["a{b}c", "a{b}c blocked"],
  ])("inserts the value %j literally", (value, expected) => {
    expect(english("home.blockedItem", { name: value })).toBe(expected);
  });

  it.each([
    ["first value names the second placeholder", { a: "{s}", s: 3 }, "{s} apps and 3 sites will be blocked"],
    ["second value names the first placeholder", { s: "{a}", a: 3 }, "3 apps and {a} sites will be blocked"],
    ["values name each other", { a: "{s}", s: "{a}" }, "{s} apps and {a} sites will be blocked"],
    ["value is a replacement pattern", { a: "$&", s: "$'" }, "$& apps and $' sites will be blocked"],
  ])("never substitutes inserted text again: %s", (_, values, expected) => {
    expect(english("home.summary", values)).toBe(expected);
  });
});

describe("platform texts", () => {
  it.each(["tr", "en"] as const)("on Linux, no %s text speaks of Windows, and only the texts that did change", (language) => {
    const dictionary = language === "tr" ? tr : en;
    const linux = makeTranslator(language, "linux");
    const windows = makeTranslator(language, "windows");
    const changed = Object.keys(dictionary).map(anyKey).filter((key) => linux(key) !== windows(key));
    expect(changed).toEqual(Object.keys(linuxTexts[language]));
    for (const key of Object.keys(dictionary).map(anyKey)) expect(linux(key), key).not.toMatch(/windows/i);
    for (const key of changed) expect(placeholdersOf(linux(key)), key).toEqual(placeholdersOf(windows(key)));
  });

  it("keeps the dictionaries' own texts without a platform", () => {
    expect(makeTranslator("en")("settings.hostsDesc")).toBe(en["settings.hostsDesc"]);
  });
});
