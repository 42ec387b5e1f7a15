// The screens of the real program against its real core and files: what a
// person changes on a screen is in the program's state and in its settings
// file; what the files hold is on the screens; the language turns every
// screen; the welcome wizard shows on a first start only.
//   VX_PROGRAM=build/vornelix VX_X11_WINDOWS=build/tests/x11_windows \
//   VX_SCREENSHOTS=build/screenshots/page_e2e node --test tests/e2e/screens_e2e.test.mjs

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openScreen, SCREENS, sidebarReads, splashGone } from "./main_layout.mjs";
import { button, click, invoke, onDisplay, pageReady, settings, shows, statsWithSession, waitShows, withProgram } from "./person.mjs";
import { startDesktop } from "./program.mjs";
import { waitFor } from "./webdriver.mjs";

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
});

const stored = (program) => JSON.parse(program.readDataFile("settings.json"));
const state = async (session) => (await invoke(session, "get_state")).ok;

// Today's week day as the schedule rules count (0 = Monday), in the local
// time zone, which the program shares with the test.
const weekdayToday = () => (new Date().getDay() + 6) % 7;
const DAY_LABELS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];

// Presses the schedule form's day buttons until exactly `days` are chosen.
async function setDays(session, days) {
  for (const [day, label] of DAY_LABELS.entries()) {
    const pressed = await (await button(session, label)).attribute("aria-pressed");
    if ((pressed === "true") !== days.includes(day)) await click(session, label);
  }
  const chosen = await session.execute(
    "return [...document.querySelectorAll('[aria-labelledby=calendar-days] button')].map((b) => b.getAttribute('aria-pressed'));",
  );
  assert.deepEqual(chosen, DAY_LABELS.map((_, day) => String(days.includes(day))));
}

// One start serves the screens one after the other, as a person would go
// round them.
test("sites, apps, schedule and statistics change and show the real files", { timeout: 240_000 }, async (t) => {
  const options = {
    settings: settings({ dinoSeenLevel: 1 }),
    files: { "stats.json": statsWithSession(50, { endedAgoMs: 60_000, blocks: [["site", "news.example"], ["site", "news.example"]] }) },
  };
  await withProgram(desktop, "screens", options, async (program) => {
    const { session } = program;
    await pageReady(program);

    await t.test("a site typed in is added to the active profile", async () => {
      await openScreen(session, "Sites", "Sites");
      await (await session.find("#custom-site")).sendKeys("https://Example.org/some/page");
      await click(session, "Add");
      await waitShows(session, "example.org", "main.content .list");
      assert.deepEqual((await state(session)).settings.profiles[0].customSites, ["example.org"]);
      await waitFor("the site in settings.json", () => stored(program).profiles[0].customSites.includes("example.org"));
      await program.screenshot("screens-sites");
    });

    await t.test("the extension guide's copy button puts the text on the clipboard", async () => {
      await click(session, "Install manually");
      const copy = await button(session, "Copy address");
      await copy.click();
      await waitShows(session, "Copied", "main.content");
      const copied = await waitFor("text on the clipboard", () => {
        const run = onDisplay(desktop, "xclip", ["-o", "-selection", "clipboard"]);
        return run.status === 0 && run.stdout;
      });
      assert.match(copied, /^(chrome|about):/);
      assert.ok(await shows(session, copied, "main.content"), `the clipboard holds "${copied}", which the guide shows`);
      await program.screenshot("screens-sites-guide");
    });

    await t.test("a program preset turned on", async () => {
      await openScreen(session, "Apps", "Apps");
      const preset = await session.find(".preset-grid [role=switch]");
      const name = await preset.attribute("aria-label");
      await preset.click();
      await waitFor("the switch on", async () => (await preset.attribute("aria-checked")) === "true");
      const on = (await state(session)).settings.profiles[0].enabledAppPresets;
      assert.equal(on.length, 1, `${name} on`);
      await waitFor("the preset in settings.json", () => stored(program).profiles[0].enabledAppPresets.includes(on[0]));
      await program.screenshot("screens-apps");
    });

    await t.test("a schedule added and switched off", async () => {
      await openScreen(session, "Schedule", "Schedule");
      await (await session.find("input[placeholder='Class hours']")).sendKeys("Mornings");
      // The program checks its rules every 5 s against the real clock: the
      // form's weekday rule would start a real session during working hours
      // (and the home screen would show its ring instead of the start card).
      // A day three days away can't match today, tomorrow or yesterday.
      const day = (weekdayToday() + 3) % 7;
      await setDays(session, [day]);
      await click(session, "Add rule");
      const toggle = await waitFor("the new rule's switch", () =>
        session.execute("return document.querySelector('main.content [role=switch][aria-label=Mornings]')"),
      );
      const [rule] = (await state(session)).settings.schedules;
      assert.deepEqual({ ...rule, id: undefined }, {
        id: undefined,
        name: "Mornings",
        days: [day],
        start: "09:00",
        end: "17:00",
        profileId: "default",
        enabled: true,
      });
      await session.element(toggle).click();
      await waitFor("the rule off in the state", async () => (await state(session)).settings.schedules[0].enabled === false);
      await waitFor("the rule off in settings.json", () => stored(program).schedules[0]?.enabled === false);
      assert.equal((await state(session)).session.running, false, "no session started by the rule");
      await program.screenshot("screens-schedule");
    });

    await t.test("the statistics show the recorded session and blocks", async () => {
      await openScreen(session, "Statistics", "Statistics");
      await waitShows(session, "50 min", "main.content");
      await waitShows(session, "news.example", "main.content");
      await waitShows(session, "2 times", "main.content");
      await program.screenshot("screens-stats");
    });

    await t.test("the extra protection speaks of the hosts file of this system", async () => {
      await openScreen(session, "Settings", "Settings");
      await waitShows(session, "written to /etc/hosts", "main.content");
      assert.equal(await shows(session, "Windows", "main.content"), false);
    });

    await t.test("a language chosen in the settings turns every screen", async () => {
      await openScreen(session, "Settings", "Settings");
      await click(session, "Türkçe");
      const turkish = SCREENS.tr;
      await sidebarReads(session, turkish.map((screen) => screen.label));
      for (const { label, heading } of [...turkish.slice(1), turkish[0]]) await openScreen(session, label, heading);
      assert.equal(stored(program).language, "tr");
      await program.screenshot("screens-turkish");
    });
  });
});

test("a first start shows the welcome wizard, and once it is done it never shows again", { timeout: 180_000 }, async () => {
  let kept;
  await withProgram(desktop, "onboarding", {}, async (program) => {
    const { session } = program;
    await waitShows(session, "Vornelix'a hoş geldin", "main.wizard", 45_000);
    await splashGone(session);
    await click(session, "English");
    await waitShows(session, "Welcome to Vornelix", "main.wizard");
    await program.screenshot("onboarding-welcome");
    await click(session, "Get started");
    for (let step = 0; step < 6 && !(await shows(session, "Go to the app", "main.wizard")); ++step) await click(session, "Continue");
    await program.screenshot("onboarding-done");
    await click(session, "Go to the app");
    await sidebarReads(session, SCREENS.en.map((screen) => screen.label));
    await waitFor("onboarded in settings.json", () => stored(program).onboarded === true);
    kept = program.readDataFile("settings.json");
  });
  // The same settings file at the next start.
  await withProgram(desktop, "onboarding-again", { files: { "settings.json": kept } }, async (program) => {
    const { session } = program;
    await sidebarReads(session, SCREENS.en.map((screen) => screen.label), 45_000);
    assert.equal(await session.execute("return document.querySelector('main.wizard') === null"), true);
  });
});
