// The real program's page, used as a person uses it: started with its own
// files in temporary folders, read and clicked through WebKitGTK's
// WebDriver. Screenshots land in VX_SCREENSHOTS.
//   VX_PROGRAM=build/vornelix VX_SCREENSHOTS=build/screenshots/page node --test tests/e2e/page_e2e.test.mjs

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startDesktop } from "./program.mjs";
import { waitFor } from "./webdriver.mjs";

// A user past the wizard, with nothing to block, so that a focus session
// touches nothing on the machine.
function settings(overrides = {}) {
  return {
    onboarded: true,
    notifications: false,
    companionEnabled: false,
    profiles: [
      { id: "default", name: "Genel", enabledAppPresets: [], customApps: [], enabledSitePresets: [], customSites: [] },
    ],
    activeProfile: "default",
    ...overrides,
  };
}

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
});

// Starts the program, runs `body` with it, keeps a screenshot of how the
// page ended up and closes the program whatever happened.
async function withProgram(name, options, body) {
  const program = await desktop.launch(options);
  try {
    await body(program);
  } finally {
    await program.screenshot(name).catch(() => {});
    await program.close();
  }
}

async function pageReady({ session }) {
  return waitFor("the page drawn from the state", () =>
    session.execute("return document.querySelector('[data-ready]') !== null"),
  );
}

test("the program opens its own page in the main window", { timeout: 90_000 }, async () => {
  await withProgram("opens", { settings: settings() }, async (program) => {
    const { session } = program;
    await pageReady(program);
    assert.match(await session.url(), /^[a-z]+:\/\/localhost\/index\.html$/);
    assert.equal(await session.title(), "Vornelix");
    assert.equal(await (await session.find(".brand-name")).text(), "Vornelix");
  });
});

test("the theme of settings.json is on the document", { timeout: 180_000 }, async () => {
  for (const [theme, attribute] of [
    ["dark", "dark"],
    ["light", "light"],
    ["system", null],
  ]) {
    await withProgram(`theme-${theme}`, { settings: settings({ theme }) }, async (program) => {
      await pageReady(program);
      const root = await program.session.find("html");
      assert.equal(await root.attribute("data-theme"), attribute, `theme ${theme}`);
    });
  }
});

test("a plain start, without the automation flag, lets no WebDriver session in", { timeout: 90_000 }, async () => {
  const program = await desktop.launch({ settings: settings(), automationFlag: false });
  try {
    await waitFor("the program answering its page", () => program.stateLoads() > 0, { timeoutMs: 45_000 });
    // Up and answering, with the driver's request waiting all along.
    await new Promise((resolve) => setTimeout(resolve, 3000));
    assert.equal(program.sessionGranted(), false);
  } finally {
    await program.close();
  }
});
