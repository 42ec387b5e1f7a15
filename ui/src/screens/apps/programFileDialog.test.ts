import { describe, expect, it } from "vitest";
import { programDialogOptions } from "./programFileDialog";

describe("program file dialog", () => {
  it.each([
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", {}],
    [
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0",
      { filters: [{ name: "Program", extensions: ["exe"] }] },
    ],
  ])("%s", (userAgent, options) => {
    // No title anywhere; only Windows programs are ".exe" files.
    expect(programDialogOptions(userAgent)).toEqual(options);
  });
});
