// The home screen and the pet of the real program, used as a person uses
// them: a focus session started and stopped, the emergency exit of a
// strict session, the celebration of a hatched egg, the companion window
// (seen on the X display, as the WebDriver session drives the main window
// only) and the pet's colour in a real WebKitGTK drawing.
//   VX_PROGRAM=build/vornelix VX_X11_WINDOWS=build/tests/x11_windows \
//   VX_SCREENSHOTS=build/screenshots/page_e2e node --test tests/e2e/home_e2e.test.mjs

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { after, before, test } from "node:test";
import { openScreen, splashGone } from "./main_layout.mjs";
import { button, click, invoke, onDisplay, pageReady, settings, statsWithSession, waitShows, withProgram } from "./person.mjs";
import { startDesktop } from "./program.mjs";
import { waitFor } from "./webdriver.mjs";

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
});

const timerText = (session) => session.execute("return document.querySelector('.running .timer')?.textContent ?? null");

test("a 25-minute session starts from the home screen, shows its ring and stops", { timeout: 120_000 }, async () => {
  await withProgram(desktop, "home-session", { settings: settings() }, async (program) => {
    const { session } = program;
    await pageReady(program);
    await click(session, "25 min");
    await click(session, "Start focus");

    const timer = await waitFor("the running ring", () => timerText(session));
    assert.match(timer, /^2[45]:\d\d$/);
    assert.equal(await session.execute("return document.querySelector('.running .phase').textContent"), "Focus");
    const { ok: state } = await invoke(session, "get_state");
    assert.equal(state.session.running, true);
    assert.equal(state.session.phase, "focus");
    await program.screenshot("home-session-running");

    await click(session, "Stop");
    await waitFor("the start card back", () => session.execute("return document.querySelector('.running') === null"));
    await button(session, "Start focus");
    assert.equal((await invoke(session, "get_state")).ok.session.running, false);
  });
});

test("a strict session offers only the emergency exit, which ends it after its minute", { timeout: 180_000 }, async () => {
  await withProgram(desktop, "home-strict", { settings: settings({ strictMode: true }) }, async (program) => {
    const { session } = program;
    await pageReady(program);
    await click(session, "Start focus");
    await waitFor("the running ring", () => timerText(session));
    assert.equal(
      await session.execute("return [...document.querySelectorAll('.running button')].some((b) => b.textContent.trim() === 'Stop')"),
      false,
      "a strict session shows no stop button",
    );
    await waitShows(session, "Strict mode is on");
    await click(session, "Emergency exit");
    await waitShows(session, "Time left to wait:");
    await program.screenshot("home-strict-waiting");

    // The wait is a real minute, counted by the native side.
    const input = await waitFor("the sentence field", () => session.execute("return document.getElementById('exit-input')"), {
      timeoutMs: 90_000,
      intervalMs: 1000,
    });
    const phrase = await session.execute("return document.querySelector('.phrase').textContent");
    // Spaces around and between the words do not count.
    await session.element(input).sendKeys(`  ${phrase.replaceAll(" ", "  ")} `);
    await program.screenshot("home-strict-typed");
    await click(session, "End session");
    await waitFor("the start card back", () => session.execute("return document.querySelector('.running') === null"));
    assert.equal((await invoke(session, "get_state")).ok.session.running, false);
  });
});

// The pet at level 1 (25 minutes of focus recorded).
const levelOne = () => statsWithSession(30);

test("a hatched egg nobody has seen is celebrated; the companion shows the pet and drags", { timeout: 150_000 }, async () => {
  const options = {
    settings: settings({ dinoSeenLevel: 0, companionEnabled: true, companionWhen: "always" }),
    files: { "stats.json": levelOne() },
  };
  await withProgram(desktop, "pet-celebration", options, async (program) => {
    const { session } = program;
    await waitFor("the celebration", () => session.execute("return document.querySelector('.celebrate-backdrop[role=dialog]') !== null"), {
      timeoutMs: 45_000,
    });
    assert.equal(await (await session.find("#celebrate-title")).text(), "The egg hatched!");
    // The dialog comes with the first state, while the start splash still fades over it.
    await splashGone(session);
    await program.screenshot("pet-celebration");
    await click(session, "Awesome");
    await waitFor("the celebration gone", () => session.execute("return document.querySelector('.celebrate-backdrop') === null"));
    await waitFor("the level acknowledged in settings.json", () => JSON.parse(program.readDataFile("settings.json")).dinoSeenLevel === 1);

    // The companion, on the X display.
    await waitFor("the companion window on screen", () => desktop.windowVisible("Vornelix Dino"), { timeoutMs: 30_000 });
    const id = onDisplay(desktop, "xdotool", ["search", "--onlyvisible", "--name", "^Vornelix Dino$"]).stdout.trim().split("\n")[0];
    assert.ok(id, "xdotool finds the companion window");
    const shot = `${process.env.VX_SCREENSHOTS ?? "/tmp"}/pet-companion.png`;
    await waitFor("a drawn companion", () => distinctColours(shot, id) > 20, { timeoutMs: 20_000, intervalMs: 500 });
    // The seated pet's blue skin is a good part of the window's colour.
    const { width, height } = geometry(id);
    const companion = composition(pixels(shot, { x: 0, y: 0, width, height }));
    assert.ok(companion.share(200) > 0.25, `the companion shows ${companion.share(200)} blue`);

    // Dragging the pet moves its window.
    const before = geometry(id);
    const x = before.x + Math.round(before.width / 2);
    const y = before.y + Math.round(before.height * 0.6);
    onDisplay(desktop, "xdotool", ["mousemove", "--sync", x, y, "mousedown", "1"].map(String));
    for (let step = 1; step <= 12; ++step) {
      onDisplay(desktop, "xdotool", ["mousemove", x - step * 10, y - step * 5].map(String));
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    // The spot pressed stays under the pointer: the window follows the
    // whole way from the press, the part before the drag began included.
    await waitFor(
      "the companion moved with the pointer from the press",
      () => {
        const now = geometry(id);
        if (before.x - now.x !== 120 || before.y - now.y !== 60)
          throw new Error(`moved by ${before.x - now.x}, ${before.y - now.y} for the pointer's 120, 60`);
        return true;
      },
      { timeoutMs: 5_000 },
    ).finally(() => onDisplay(desktop, "xdotool", ["mouseup", "1"]));
  });
});

// How many colours the window shows (a blank window shows one or two).
function distinctColours(file, windowId) {
  onDisplay(desktop, "import", ["-window", windowId, file]);
  const run = spawnSync("identify", ["-format", "%k", file], { encoding: "utf8" });
  return Number(run.stdout);
}

function geometry(windowId) {
  const out = onDisplay(desktop, "xdotool", ["getwindowgeometry", "--shell", windowId]).stdout;
  const value = (key) => Number(out.match(new RegExp(`^${key}=(-?\\d+)`, "m"))[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

// The RGB pixels of a part of a PNG.
function pixels(file, { x, y, width, height }) {
  const run = spawnSync("convert", [file, "-crop", `${width}x${height}+${x}+${y}`, "+repage", "-depth", "8", "rgb:-"], {
    maxBuffer: 64 << 20,
  });
  assert.equal(run.status, 0, String(run.stderr));
  const list = [];
  for (let i = 0; i + 2 < run.stdout.length; i += 3) list.push([run.stdout[i], run.stdout[i + 1], run.stdout[i + 2]]);
  return list;
}

function hueSaturation([r, g, b]) {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const chroma = max - min;
  if (chroma === 0) return { hue: 0, saturation: 0, light: max };
  let hue;
  if (max === r) hue = ((g - b) / chroma + 6) % 6;
  else if (max === g) hue = (b - r) / chroma + 2;
  else hue = (r - g) / chroma + 4;
  return { hue: hue * 60, saturation: chroma / max, light: max };
}

const hueNear = (hue, target, within = 30) => Math.min(Math.abs(hue - target), 360 - Math.abs(hue - target)) <= within;

// What a drawing of the pet is made of: the share of its coloured pixels
// near each hue, and how many dark (eyes, outline) pixels it has.
function composition(list) {
  const coloured = list.map(hueSaturation).filter((p) => p.saturation > 0.35 && p.light > 60);
  const dark = list.filter(([r, g, b]) => r + g + b < 150).length;
  return { coloured, share: (target) => coloured.filter((p) => hueNear(p.hue, target)).length / coloured.length, dark };
}

// The pose of the figure's moving parts, sampled every 50 ms for a span.
const SAMPLE_POSES = `
  const [spanMs, done] = arguments;
  const parts = [".body", ".head", ".arms-back .arm-l", ".leg-l", ".leg-r"];
  const poses = [];
  const started = performance.now();
  const sample = () => {
    poses.push(parts.map((part) => {
      const el = document.querySelector(".dino-hero .dino " + part);
      return el ? getComputedStyle(el).transform : "";
    }).join(" "));
    if (performance.now() - started < spanMs) setTimeout(sample, 50);
    else done(poses);
  };
  sample();
`;

test("the pet on the home screen lives on the page clock, clipped to its room", { timeout: 120_000 }, async () => {
  const options = { settings: settings({ dinoSeenLevel: 1 }), files: { "stats.json": levelOne() } };
  await withProgram(desktop, "pet-clock", options, async (program) => {
    const { session } = program;
    await pageReady(program);
    await waitFor("the pet in its room", () => session.execute("return document.querySelector('.dino-hero .dino-scene .actor') !== null"));
    assert.equal(await session.execute("return getComputedStyle(document.querySelector('.dino-hero .dino-scene')).overflow"), "hidden");
    // The clock holds every motion but the stepped blink; it moves them itself.
    const states = await waitFor("the motions on the clock", () =>
      session.execute(`
        const running = document.querySelector('.dino-hero .dino-scene').getAnimations({ subtree: true });
        const states = running.map((a) => (a.animationName ?? "transition") + " " + a.playState);
        return states.some((s) => s.startsWith("breathe")) ? states : null;`),
    );
    for (const state of states) {
      if (state.startsWith("blink")) assert.match(state, /running$/, state);
      else assert.match(state, /paused$/, state);
    }
    // The idle motion advances within a few seconds, in a few steps, not frame by frame.
    const poses = await session.executeAsync(SAMPLE_POSES, 3000);
    const distinct = poses.filter((pose, i) => i === 0 || pose !== poses[i - 1]).length;
    assert.ok(distinct >= 3, `the pose changed ${distinct - 1} times in 3 s`);
    assert.ok(distinct <= 25, `the pose changed ${distinct - 1} times in 3 s: not on a low-rate clock`);

    // A one-off motion moved by the clock still ends: the thrown plane's
    // flight reaches its end event and the plane is gone.
    await session.execute("window.dispatchEvent(new CustomEvent('dino:play', { detail: 'plane' }))");
    await waitFor("the plane thrown", () => session.execute("return document.querySelector('.dino-hero .plane-fly') !== null"), { timeoutMs: 15_000 });
    await waitFor("the plane's flight over", () => session.execute("return document.querySelector('.dino-hero .plane-fly') === null"), { timeoutMs: 15_000 });
  });
});

test("a red pet has its skin turned red and nothing else changed", { timeout: 120_000 }, async () => {
  const options = { settings: settings({ dinoSeenLevel: 1 }), files: { "stats.json": levelOne() } };
  await withProgram(desktop, "pet-colour", options, async (program) => {
    const { session } = program;
    await pageReady(program);
    await openScreen(session, "Dino", "Your dino");
    const area = await waitFor("the pet drawn on its card", () =>
      session.execute(`
        const figure = document.querySelector('.dino-card-stage .dino');
        if (!figure) return null;
        const r = figure.getBoundingClientRect();
        return r.width > 20 ? { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) } : null;`),
    );
    const sidebar = await session.execute(
      "const r = document.querySelector('aside.sidebar').getBoundingClientRect(); return { x: 0, y: 0, width: Math.round(r.width), height: Math.round(r.height) };",
    );
    // Still pictures: the pet's idle motion would move pixels between the two.
    await session.execute("document.documentElement.style.setProperty('--vx-e2e', '1'); document.querySelectorAll('.dino *').forEach((el) => (el.style.animation = 'none'));");
    const blueShot = await program.screenshot("pet-colour-blue");
    // One hue filter for the whole page, however many figures the wardrobe draws.
    assert.equal(await session.execute("return document.querySelectorAll('#dino-hue').length"), 1);
    assert.ok((await session.execute("return document.querySelectorAll('.dino').length")) > 20);
    assert.equal((await invoke(session, "set_dino_color", { color: "red" })).error, undefined);
    await waitFor("the page turned red", () => session.execute("return getComputedStyle(document.documentElement).getPropertyValue('--dino-hue').trim() === '160deg' || getComputedStyle(document.documentElement).getPropertyValue('--dino-hue').trim() === '160'"));
    await session.execute("document.querySelectorAll('.dino *').forEach((el) => (el.style.animation = 'none'));");
    const redShot = await program.screenshot("pet-colour-red");

    const blue = composition(pixels(blueShot, area));
    const red = composition(pixels(redShot, area));
    // Blue skin (hue about 200) becomes red (about 0).
    assert.ok(blue.share(200) > 0.5, `blue pet: ${blue.share(200)} of its colour near blue`);
    assert.ok(red.share(0) > 0.5, `red pet: ${red.share(0)} of its colour near red`);
    assert.ok(red.share(200) < 0.1, `red pet: ${red.share(200)} of its colour still blue`);
    // What was red already (the armchair) stays red, and more is red now.
    const count = (drawing, target) => Math.round(drawing.share(target) * drawing.coloured.length);
    assert.ok(count(red, 0) > count(blue, 0), `red pixels ${count(blue, 0)} then ${count(red, 0)}`);
    // Eyes and outlines stay dark, as many as before.
    assert.ok(Math.abs(red.dark - blue.dark) <= Math.max(20, blue.dark * 0.15), `dark pixels ${blue.dark} then ${red.dark}`);
    // The rest of the page is as it was.
    assert.deepEqual(pixels(redShot, sidebar), pixels(blueShot, sidebar));
  });
});
