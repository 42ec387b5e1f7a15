// Reference pictures of the page's drawings, kept in e2e/snapshots/. A new
// screenshot is compared with its reference pixel by pixel in the browser;
// VX_UPDATE_SNAPSHOTS=1 writes the screenshots as the new references.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { screenshotDir } from "./browser";

const referenceDir = join(fileURLToPath(new URL(".", import.meta.url)), "snapshots");
const updating = process.env.VX_UPDATE_SNAPSHOTS === "1";

/** A pixel differs when one of its channels is off by more than this. */
const CHANNEL_TOLERANCE = 24;
/** The share of differing pixels a match allows (anti-aliasing, image decoding). */
const PIXEL_TOLERANCE = 0.003;

export interface SnapshotResult {
  /** Empty when the screenshot matches its reference (or was written as one). */
  mismatch: string;
}

interface Difference {
  width: number;
  height: number;
  sizeMatches: boolean;
  differing: number;
}

// Decodes a PNG (base64) to its pixels; runs in the page, which has the decoder.
async function decodePng(base64: string): Promise<ImageData> {
  const image = new Image();
  image.src = `data:image/png;base64,${base64}`;
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext("2d")!;
  context.drawImage(image, 0, 0);
  return context.getImageData(0, 0, canvas.width, canvas.height);
}

type PagePixels = { __vxDecodePng: typeof decodePng };

const withDecoder = (page: Page) => page.evaluate(`window.__vxDecodePng = ${decodePng.toString()}`);

async function compare(page: Page, actual: Buffer, expected: Buffer): Promise<Difference> {
  await withDecoder(page);
  return page.evaluate(
    async ([a, b, tolerance]) => {
      const decode = (window as unknown as PagePixels).__vxDecodePng;
      const [left, right] = await Promise.all([decode(a), decode(b)]);
      const sizeMatches = left.width === right.width && left.height === right.height;
      let differing = 0;
      if (sizeMatches) {
        for (let i = 0; i < left.data.length; i += 4) {
          for (let c = 0; c < 4; c++) {
            if (Math.abs(left.data[i + c]! - right.data[i + c]!) > tolerance) {
              differing++;
              break;
            }
          }
        }
      }
      return { width: left.width, height: left.height, sizeMatches, differing };
    },
    [actual.toString("base64"), expected.toString("base64"), CHANNEL_TOLERANCE] as const,
  );
}

/** The mean red, green and blue of a screenshot. */
export async function meanColour(page: Page, png: Buffer): Promise<{ r: number; g: number; b: number }> {
  await withDecoder(page);
  return page.evaluate(async (base64) => {
    const { data } = await (window as unknown as PagePixels).__vxDecodePng(base64);
    const sum = [0, 0, 0];
    for (let i = 0; i < data.length; i += 4) for (let c = 0; c < 3; c++) sum[c]! += data[i + c]!;
    const n = data.length / 4;
    return { r: sum[0]! / n, g: sum[1]! / n, b: sum[2]! / n };
  }, png.toString("base64"));
}

/** Screenshots `target` and compares it with the reference of `name`. */
export async function matchSnapshot(page: Page, target: Locator, name: string): Promise<SnapshotResult> {
  const actual = await target.screenshot({ animations: "disabled", omitBackground: true });
  mkdirSync(screenshotDir, { recursive: true });
  writeFileSync(join(screenshotDir, `snapshot-${name}.png`), actual);
  const reference = join(referenceDir, `${name}.png`);
  if (updating) {
    mkdirSync(referenceDir, { recursive: true });
    writeFileSync(reference, actual);
    return { mismatch: "" };
  }
  if (!existsSync(reference)) return { mismatch: `${name}: no reference picture; run with VX_UPDATE_SNAPSHOTS=1 to make one` };
  const difference = await compare(page, actual, readFileSync(reference));
  if (!difference.sizeMatches) return { mismatch: `${name}: the size changed (now ${difference.width} x ${difference.height})` };
  const share = difference.differing / (difference.width * difference.height);
  return {
    mismatch: share > PIXEL_TOLERANCE ? `${name}: ${(share * 100).toFixed(2)} % of the pixels differ (see ${screenshotDir})` : "",
  };
}
