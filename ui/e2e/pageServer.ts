import { fileURLToPath } from "node:url";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";

const here = fileURLToPath(new URL(".", import.meta.url));

const types: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".webp": "image/webp",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

export interface PageServer {
  url: string;
  close(): Promise<void>;
}

/**
 * The built page: the folder in VX_PAGE_DIST (the program build's own page
 * output) when given, else a fresh `vite build` of ui/ into a temporary folder.
 */
export async function builtPage(): Promise<{ dir: string; dispose(): void }> {
  const given = process.env.VX_PAGE_DIST;
  if (given) {
    if (!existsSync(join(given, "index.html"))) throw new Error(`VX_PAGE_DIST has no index.html: ${given}`);
    return { dir: given, dispose() {} };
  }
  const { build } = await import("vite");
  const dir = mkdtempSync(join(tmpdir(), "vx-page-"));
  await build({ root: resolve(here, ".."), logLevel: "warn", build: { outDir: dir, emptyOutDir: true } });
  return { dir, dispose: () => rmSync(dir, { recursive: true, force: true }) };
}

/** Serves `dir` on a free loopback port; unknown paths answer 404. */
export function servePage(dir: string): Promise<PageServer> {
  const root = resolve(dir);
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? "/", "http://page").pathname);
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  return new Promise((resolveServer) => {
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      resolveServer({
        url: `http://127.0.0.1:${port}/`,
        close: () => new Promise((done) => server.close(() => done())),
      });
    });
  });
}
