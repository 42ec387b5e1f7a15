import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

// The dark values are written twice in theme.css (forced by data-theme and
// taken from the system while no theme is set): CSS has no way to share one
// block between a media query and an attribute selector.
const css = readFileSync(join(__dirname, "theme.css"), "utf8");

function block(selector: string): Map<string, string> {
  const start = css.indexOf(`${selector} {`);
  expect(start, selector).toBeGreaterThanOrEqual(0);
  const body = css.slice(css.indexOf("{", start) + 1, css.indexOf("}", start));
  const declarations = new Map<string, string>();
  for (const line of body.split(";")) {
    const colon = line.indexOf(":");
    if (colon > 0) declarations.set(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
  }
  return declarations;
}

describe("theme variables", () => {
  const forcedDark = block(':root[data-theme="dark"]');
  const systemDark = block(":root:not([data-theme])");

  it("gives the system's dark scheme exactly the forced dark values", () => {
    expect([...systemDark]).toEqual([...forcedDark]);
  });
});
