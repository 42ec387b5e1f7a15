// Size of the built page: the script bundle raw, gzip and brotli, the style
// sheet, the number of assets, and what the whole page costs inside the
// program. The stored bytes are each file compressed the way embed_assets
// stores it (brotli, best quality, default window); when the native build's
// generated table is there, its array sizes are counted and shown beside.
//   node bench/page_size.mjs [DIST_DIR] [page_assets.cpp]
// Defaults: build/ui-dist and build/generated/page_assets.cpp (the native
// build's; `cd ui && npx vite build --outDir /tmp/x` makes a DIST_DIR too).

import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, sep } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const root = new URL("..", import.meta.url).pathname;
const dist = process.argv[2] ?? join(root, "build/ui-dist");
const table = process.argv[3] ?? join(root, "build/generated/page_assets.cpp");

function filesUnder(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

// The same settings as embed_assets: quality 11, window 22, generic mode.
const brotli = (bytes) =>
  brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_LGWIN]: constants.BROTLI_DEFAULT_WINDOW,
      [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_GENERIC,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length || 1;

// Key -> stored byte count, read from the generated table's arrays.
function storedInTable(path) {
  const text = readFileSync(path, "utf8");
  const sizes = new Map();
  for (const m of text.matchAll(/const unsigned char (asset\d+)\[\] = \{([^}]*)\}/g))
    sizes.set(m[1], (m[2].match(/\d+/g) ?? []).length);
  const stored = new Map();
  for (const m of text.matchAll(/\{"([^"]+)", (asset\d+)\}/g)) stored.set(m[1], sizes.get(m[2]));
  return stored;
}

if (!existsSync(join(dist, "index.html"))) {
  console.error(`page_size: no built page in ${dist} (build it first)`);
  process.exit(1);
}

const assets = filesUnder(dist)
  .map((path) => {
    const bytes = readFileSync(path);
    return { key: "/" + relative(dist, path).split(sep).join("/"), bytes, stored: brotli(bytes) };
  })
  .sort((a, b) => a.key.localeCompare(b.key));

const kb = (n) => `${n.toLocaleString("en")} B (${(n / 1000).toFixed(1)} KB)`;
const sum = (list, f) => list.reduce((total, a) => total + f(a), 0);

const scripts = assets.filter((a) => a.key.endsWith(".js"));
const sheets = assets.filter((a) => a.key.endsWith(".css"));
const jsRaw = sum(scripts, (a) => a.bytes.length);
const inlined = sum(scripts, (a) => sum(a.bytes.toString("latin1").match(/data:[a-z/+-]+;base64,[A-Za-z0-9+/=]+/g) ?? [], (u) => u.length));

console.log(`page in ${dist}`);
console.log(`script bundle  raw ${kb(jsRaw)} in ${scripts.length} file(s)`);
console.log(`               gzip ${kb(sum(scripts, (a) => gzipSync(a.bytes, { level: 9 }).length))}`);
console.log(`               brotli ${kb(sum(scripts, (a) => a.stored))}`);
console.log(`               of which data: addresses ${kb(inlined)}`);
console.log(`style sheet    raw ${kb(sum(sheets, (a) => a.bytes.length))}, brotli ${kb(sum(sheets, (a) => a.stored))}`);
console.log(`assets         ${assets.length}`);
console.log(`whole page     raw ${kb(sum(assets, (a) => a.bytes.length))}, stored ${kb(sum(assets, (a) => a.stored))}`);

if (existsSync(table)) {
  const stored = storedInTable(table);
  const missing = assets.filter((a) => !stored.has(a.key)).map((a) => a.key);
  const total = [...stored.values()].reduce((t, n) => t + n, 0);
  console.log(`embedded table ${stored.size} assets stored in ${kb(total)} (${table})`);
  if (missing.length || stored.size !== assets.length)
    console.log(`               differs from ${dist}: the table was made from another build`);
}

const goal = 150_000;
console.log(`script goal    at most ${kb(goal)}: ${jsRaw <= goal ? "met" : `${kb(jsRaw - goal)} over`}`);
