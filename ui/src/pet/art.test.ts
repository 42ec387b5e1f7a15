import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { renderWebp } from "../../art/webp-plugin";

const ART = join(__dirname, "..", "..", "art");
const svg = (name: string) => readFileSync(join(ART, `${name}.svg`), "utf8");
const attr = (text: string, name: string) => text.match(new RegExp(`<svg[^>]*\\s${name}="([^"]+)"`))?.[1];

const faces = ["normal", "mutlu-kapali", "cok-mutlu", "uykulu", "uzgun", "quorli", "saskin"];

// Pixel size, and the drawing space each picture shares with the others so
// that the parts fit together (head space, or body space shifted to the part).
const pictures: [string, string, string | null][] = [
  ["kafa", "279x308", "0 0 621 684"],
  ...faces.flatMap((f): [string, string, string][] => [
    [`${f}-goz`, "279x308", "0 0 621 684"],
    [`${f}-agiz`, "279x308", "0 0 621 684"],
  ]),
  ["govde", "335x260", "0 0 745 578"],
  ["kol-sol", "104x159", "165 110 232 353"],
  ["kol-sol-ust", "104x159", "165 110 232 353"],
  ["kol-sag", "104x159", "655 110 232 353"],
  ["kol-sag-ust", "104x159", "655 110 232 353"],
  ["bacak-sol", "102x174", "310 342 227 386"],
  ["bacak-sag", "102x174", "510 342 226 386"],
  ["oda", "1600x1073", "0 -9.5 520 348.9"],
  ["sandalye", "420x450", "-65 -68.805 130 139"],
  ["maskot", "415x520", null],
  ["logo", "384x384", null],
];

/** Canvas size of a WebP file (extended, lossy or lossless header). */
function webpSize(bytes: Buffer): string {
  expect(bytes.toString("ascii", 0, 4)).toBe("RIFF");
  expect(bytes.toString("ascii", 8, 12)).toBe("WEBP");
  const chunk = bytes.toString("ascii", 12, 16);
  if (chunk === "VP8X") return `${bytes.readUIntLE(24, 3) + 1}x${bytes.readUIntLE(27, 3) + 1}`;
  if (chunk === "VP8L") {
    const bits = bytes.readUInt32LE(21);
    return `${(bits & 0x3fff) + 1}x${((bits >> 14) & 0x3fff) + 1}`;
  }
  return `${bytes.readUInt16LE(26) & 0x3fff}x${bytes.readUInt16LE(28) & 0x3fff}`;
}

describe("page pictures", () => {
  it.each(pictures)("%s is drawn at %s px in the space %s", (name, size, viewBox) => {
    const text = svg(name);
    expect(`${attr(text, "width")}x${attr(text, "height")}`).toBe(size);
    if (viewBox) expect(attr(text, "viewBox")).toBe(viewBox);
  });

  it("has a source for every picture and no other", () => {
    const sources = readdirSync(ART).filter((f) => f.endsWith(".svg")).map((f) => f.slice(0, -4));
    expect(sources.sort()).toEqual(pictures.map(([name]) => name).sort());
  });

  it.each([["kol-sol"], ["logo"]])("renders %s to a WebP of its pixel size", (name) => {
    const size = pictures.find(([n]) => n === name)![1];
    expect(webpSize(readFileSync(renderWebp(join(ART, `${name}.svg`))))).toBe(size);
  }, 60_000);
});
