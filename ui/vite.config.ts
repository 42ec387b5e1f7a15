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
    assetsInlineLimit: 4096,
    reportCompressedSize: false,
  },
  test: {
    environment: "happy-dom",
    // Screens render in full; a busy machine needs more than the default 5 s.
    testTimeout: 20_000,
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
