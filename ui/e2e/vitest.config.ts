import { availableParallelism } from "node:os";
import { defineConfig } from "vitest/config";

// The page's flows in a real browser, against the built page. Each test file
// drives its own browser; a few files run side by side, no more than the
// machine has cores.
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.test.ts"],
    globalSetup: ["e2e/globalSetup.ts"],
    testTimeout: 60_000,
    hookTimeout: 180_000,
    pool: "threads",
    maxWorkers: Math.min(3, availableParallelism()),
    // A page answering a click can take seconds on a loaded machine.
    expect: { poll: { timeout: 10_000 } },
  },
});
