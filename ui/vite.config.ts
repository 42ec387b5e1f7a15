/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import preact from "@preact/preset-vite";
import { artWebp } from "./art/webp-plugin";

// The output is embedded into the program (one script, one style sheet);
// the build folder is chosen by the native build with --outDir.
export default defineConfig({
  plugins: [artWebp(), preact()],
  base: "/",
  build: {
    target: "es2020",
    modulePreload: { polyfill: false },
    // Pictures stay files of their own: the table serves them locally, and
    // as base64 inside the script they would make it a third larger.
    assetsInlineLimit: (file) => (file.endsWith(".webp") ? false : undefined),
    reportCompressedSize: false,
  },
  test: {
    environment: "happy-dom",
    // Screens render in full; a busy machine needs more than the default 5 s.
    testTimeout: 20_000,
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
