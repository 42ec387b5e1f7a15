// What the person-level tests share: a user's prepared files, one start
// of the program per group of checks, and the small acts a person does
// (clicking a button by its text, typing into a field).

import { spawnSync } from "node:child_process";
import { waitFor } from "./webdriver.mjs";

// A user past the wizard, with nothing to block, so that a focus session
// touches nothing on the machine.
export function settings(overrides = {}) {
  return {
    onboarded: true,
    notifications: false,
    companionEnabled: false,
    language: "en",
    profiles: [
      { id: "default", name: "Genel", enabledAppPresets: [], customApps: [], enabledSitePresets: [], customSites: [] },
    ],
    activeProfile: "default",
    ...overrides,
  };
}

// A statistics file with one finished session of `focusMin` minutes that
// ended `endedAgoMs` ago.
export function statsWithSession(focusMin, { endedAgoMs = 60 * 60_000, blocks = [] } = {}) {
  const end = Date.now() - endedAgoMs;
  const focus = focusMin * 60_000;
  return {
    events: blocks.map(([kind, name], index) => ({ ts_ms: end - 1000 * (index + 1), kind, name })),
    sessions: [{ start_ms: end - focus, end_ms: end, focus_ms: focus, kind: "quick", blocks: blocks.length, completed: true }],
    total_focus_ms: focus,
    last_session_end_ms: end,
  };
}

// Starts the program, runs `body` with it, keeps a screenshot of how the
// page ended up and closes the program whatever happened.
export async function withProgram(desktop, name, options, body) {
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

export function pageReady({ session }) {
  return waitFor(
    "the page drawn from the state",
    () => session.execute("return document.querySelector('aside.sidebar nav .nav-item') !== null && document.querySelector('.splash') === null"),
    { timeoutMs: 45_000 },
  );
}

// The visible button (or radio, or link) whose text is `text`, within `scope`.
export async function button(session, text, scope = "main.content, [role=dialog], .onboarding, body") {
  const found = await waitFor(`a button reading "${text}"`, () =>
    session.execute(
      `const [text, scope] = arguments;
       const roots = [...document.querySelectorAll(scope)];
       for (const root of roots)
         for (const el of root.querySelectorAll("button, [role=radio], [role=switch], a"))
           if (el.textContent.trim() === text && el.getClientRects().length > 0) return el;
       return null;`,
      text,
      scope,
    ),
  );
  return session.element(found);
}

export async function click(session, text, scope) {
  await (await button(session, text, scope)).click();
}

// Whether the page shows `text` anywhere in `css`.
export function shows(session, text, css = "body") {
  return session.execute(
    "return [...document.querySelectorAll(arguments[1])].some((el) => el.innerText.includes(arguments[0]));",
    text,
    css,
  );
}

export function waitShows(session, text, css = "body", timeoutMs = 10_000) {
  return waitFor(`"${text}" on the page`, () => shows(session, text, css), { timeoutMs });
}

// Calls a command of the native side as the page would.
export function invoke(session, name, args = {}) {
  return session.executeAsync(
    "const done = arguments[2]; window.__VX__.invoke(arguments[0], arguments[1]).then((v) => done({ ok: v }), (e) => done({ error: String(e) }));",
    name,
    args,
  );
}

// The X display's tools (xdotool, xclip, import), run on the test display.
export function onDisplay(desktop, command, args, input) {
  const run = spawnSync(command, args, { env: { ...process.env, DISPLAY: desktop.display }, input, encoding: "utf8", timeout: 20_000 });
  if (run.error) throw new Error(`${command}: ${run.error.message}`);
  return run;
}
