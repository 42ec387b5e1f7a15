// The real program's page, used as a person uses it: started with its own
// files in temporary folders, read and clicked through WebKitGTK's
// WebDriver. Screenshots land in VX_SCREENSHOTS.
//   VX_PROGRAM=build/vornelix VX_X11_WINDOWS=build/tests/x11_windows \
//   VX_SCREENSHOTS=build/screenshots/page_e2e node --test tests/e2e/page_e2e.test.mjs

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { currentEntry, openScreen, SCREENS, screenHeading, sidebarReads, splashGone } from "./main_layout.mjs";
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
  } catch (error) {
    program.keepOutput(name);
    throw error;
  } finally {
    await program.screenshot(name).catch(() => {});
    await program.close();
  }
}

async function pageReady({ session }) {
  return waitFor("the page drawn from the state", () =>
    session.execute("return document.querySelector('aside.sidebar nav .nav-item') !== null"),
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

test("the sidebar speaks the settings' language, and its entries open their screens", { timeout: 180_000 }, async () => {
  for (const language of ["en", "tr"]) {
    const screens = SCREENS[language];
    await withProgram(`sidebar-${language}`, { settings: settings({ language }) }, async (program) => {
      const { session } = program;
      await sidebarReads(session, screens.map((screen) => screen.label));
      assert.equal(await (await session.find("html")).attribute("lang"), language);
      assert.deepEqual(await currentEntry(session), [{ label: screens[0].label, ariaCurrent: "page" }]);
      assert.equal(await screenHeading(session), screens[0].heading);

      await splashGone(session);
      // Round the sidebar and back home.
      for (const { label, heading } of [...screens.slice(1), screens[0]]) {
        await openScreen(session, label, heading);
        assert.deepEqual(await currentEntry(session), [{ label, ariaCurrent: "page" }], `after clicking ${label}`);
        await program.screenshot(`sidebar-${language}-${label}`);
      }
    });
  }
});

test("a session-changed event reloads the state", { timeout: 90_000 }, async () => {
  const turkish = SCREENS.tr.map((screen) => screen.label);
  const english = SCREENS.en.map((screen) => screen.label);
  await withProgram("session-changed", { settings: settings({ language: "tr" }) }, async (program) => {
    const { session } = program;
    await sidebarReads(session, turkish);
    // Right after a timed reload the next one is 10 s away, so a change
    // seen sooner came from the event.
    const loads = program.stateLoads();
    await waitFor("a timed reload", () => program.stateLoads() > loads, { timeoutMs: 15_000 });
    const quietFrom = Date.now();

    // A stored change that sends no event leaves the page as it was...
    const invoke = (name, args) =>
      session.executeAsync(
        "const done = arguments[2]; window.__VX__.invoke(arguments[0], arguments[1]).then(() => done('ok'), (e) => done(String(e)));",
        name,
        args,
      );
    assert.equal(await invoke("set_language", { language: "en" }), "ok");
    await new Promise((resolve) => setTimeout(resolve, 500));
    await sidebarReads(session, turkish, 0);

    // ...until a session starts: its event has the page load the state again.
    assert.equal(await invoke("start_session", { pomodoro: false, focusMin: 25, breakMin: 5 }), "ok");
    await sidebarReads(session, english, 5_000);
    assert.ok(Date.now() - quietFrom < 9_000, "the change came late enough to be the timed reload");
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

test("the companion window stays out of the session", { timeout: 90_000 }, async () => {
  const options = { settings: settings({ companionEnabled: true, companionWhen: "always" }) };
  await withProgram("companion-open", options, async (program) => {
    const { session } = program;
    await pageReady(program);
    await waitFor("the companion window on screen", () => desktop.windowVisible("Vornelix Dino"), { timeoutMs: 30_000 });
    assert.equal((await session.windowHandles()).length, 1);
    assert.equal(await session.execute("return window.__QUOR_COMPANION__ === undefined"), true);
  });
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
