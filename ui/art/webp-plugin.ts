import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { basename, dirname, join, resolve } from "node:path";
import type { Plugin } from "vite";

// The page's pictures are drawn as SVG in this folder and served as WebP:
// an import of one of these SVGs resolves to its WebP rendering at the pixel
// size its width and height give, which Vite then inlines or emits like any
// image; an SVG that draws in the others could not load them as an <img>.
// Renderings are cached under node_modules/.cache/art-webp, keyed by the
// contents of the SVG and of the SVGs it draws in.

const ART = dirname(new URL(import.meta.url).pathname);
const CACHE = join(ART, "..", "node_modules", ".cache", "art-webp");

function sourcesOf(svg: string, seen = new Set<string>()): string[] {
  if (seen.has(svg)) return [];
  seen.add(svg);
  const text = readFileSync(svg, "utf8");
  const nested = [...text.matchAll(/href="([^"#:]+\.svg)"/g)].map((m) => resolve(dirname(svg), m[1]!));
  return [svg, ...nested.flatMap((file) => sourcesOf(file, seen))];
}

function keyOf(svg: string): string {
  const hash = createHash("sha256");
  for (const file of sourcesOf(svg)) hash.update(file).update(readFileSync(file));
  return hash.digest("hex");
}

/** Renders `svg` to WebP in the cache, unless the cached copy is current; returns its path. */
export function renderWebp(svg: string): string {
  const name = basename(svg, ".svg");
  const out = join(CACHE, `${name}.webp`);
  const keyFile = join(CACHE, `${name}.key`);
  const key = keyOf(svg);
  if (existsSync(out) && existsSync(keyFile) && readFileSync(keyFile, "utf8") === key) return out;
  mkdirSync(CACHE, { recursive: true });
  const tmp = join(CACHE, `${name}.${process.pid}.${Date.now()}`);
  try {
    execFileSync("rsvg-convert", ["-f", "png", "-o", `${tmp}.png`, svg]);
    execFileSync("cwebp", ["-quiet", "-q", "90", "-alpha_q", "100", "-m", "6", "-sharp_yuv", `${tmp}.png`, "-o", `${tmp}.webp`]);
    renameSync(`${tmp}.webp`, out);
    writeFileSync(`${tmp}.key`, key);
    renameSync(`${tmp}.key`, keyFile);
  } finally {
    rmSync(`${tmp}.png`, { force: true });
    rmSync(`${tmp}.webp`, { force: true });
  }
  return out;
}

export function artWebp(): Plugin {
  return {
    name: "art-webp",
    enforce: "pre",
    resolveId(source, importer) {
      if (!importer || !source.endsWith(".svg")) return null;
      const svg = resolve(dirname(importer.split("?")[0]!), source);
      if (dirname(svg) !== ART) return null;
      for (const file of sourcesOf(svg)) this.addWatchFile(file);
      return renderWebp(svg);
    },
  };
}
