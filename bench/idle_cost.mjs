// What the program costs while nobody uses it, state by state, beside a bare
// GTK + WebKitGTK window (bench/bare_webview.cpp) measured in the same rounds:
//   - home, focused: the hatched pet in its room, the window focused;
//   - home, session: a focus session running, its ring counting down;
//   - home, unfocused: the window on screen, another window focused;
//   - settings: the Settings screen, where no pet is drawn;
//   - hidden: the main window unmapped, as a window manager hides it;
//   - companion, session: the main window hidden during a session, the
//     companion window (a second start, with the companion on) on screen;
//   - bare web view: the yardstick.
// For each: CPU time of the program's process tree (the program and its web
// processes) in % of one core, the X server's share beside it, and the
// frames drawn a second and pixels a frame, counted from outside the page by
// the X server's damage reports (bench/x_damage.cpp), which neither the
// page's animations nor the count itself can disturb. The real program under
// a virtual display, so WebKit draws in software; the pet has hatched (30
// minutes of focus recorded, the hatching already seen). Rounds interleave
// the states with the bare window; the table gives the medians.
//   VX_PROGRAM=build/vornelix VX_BARE=build/bench/bare_webview VX_X_DAMAGE=build/bench/x_damage \
//     node bench/idle_cost.mjs [rounds=2] [seconds=30]
// (the three default to those paths under build/ when unset).

import { spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { invoke, onDisplay, pageReady, settings, statsWithSession } from "../tests/e2e/person.mjs";
import { startDesktop } from "../tests/e2e/program.mjs";
import { waitFor } from "../tests/e2e/webdriver.mjs";
import { cpuTicks, processTree, ticksPerSecond } from "./proc_tree.mjs";

const rounds = Number(process.argv[2] ?? 2);
const seconds = Number(process.argv[3] ?? 30);
const SETTLE_MS = 4_000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const build = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "build");
const ours = path.resolve(process.env.VX_PROGRAM ?? path.join(build, "vornelix"));
const bare = path.resolve(process.env.VX_BARE ?? path.join(build, "bench", "bare_webview"));
const damageTool = path.resolve(process.env.VX_X_DAMAGE ?? path.join(build, "bench", "x_damage"));

const states = [
  "home, focused",
  "home, session",
  "home, unfocused",
  "settings",
  "hidden",
  "companion, session",
  "bare web view",
];

// The X server of our display: a child of this process, as the harness starts it.
const xServer = () => processTree(process.pid).find((pid) => cpuTicks([pid]).get(pid)?.name === "Xvfb");

function windowsOf(desktop, pid) {
  const found = onDisplay(desktop, "xdotool", ["search", "--pid", String(pid)]).stdout.trim();
  return found ? found.split("\n") : [];
}

// Frames and pixels drawn in `windows`, counted while `span` runs.
function countDamage(desktop, windows, spanSeconds) {
  return new Promise((resolve, reject) => {
    const tool = spawn(damageTool, [String(spanSeconds), ...windows], {
      env: { ...process.env, DISPLAY: desktop.display },
      stdio: ["ignore", "pipe", "inherit"],
    });
    let out = "";
    tool.stdout.on("data", (chunk) => (out += chunk));
    tool.on("error", reject);
    tool.on("close", (code) => (code === 0 ? resolve(JSON.parse(out)) : reject(new Error(`x_damage ended with ${code}`))));
  });
}

// One span: CPU of the tree and of the X server, and what the windows drew.
async function measure(desktop, pid, windows) {
  const server = xServer();
  const before = cpuTicks(processTree(pid));
  const serverBefore = cpuTicks([server]).get(server)?.ticks ?? 0;
  const startedAt = process.hrtime.bigint();
  const damage = await countDamage(desktop, windows, seconds);
  const after = cpuTicks(processTree(pid));
  const serverAfter = cpuTicks([server]).get(server)?.ticks ?? 0;
  const wall = Number(process.hrtime.bigint() - startedAt) / 1e9;
  let used = 0;
  for (const [id, { ticks }] of after) used += ticks - (before.get(id)?.ticks ?? 0);
  const frames = damage.windows.reduce((sum, w) => sum + w.frames, 0);
  const pixels = damage.windows.reduce((sum, w) => sum + w.pixels, 0);
  return {
    cpu: (100 * used) / ticksPerSecond / wall,
    xServer: (100 * (serverAfter - serverBefore)) / ticksPerSecond / wall,
    fps: frames / damage.seconds,
    pixelsPerFrame: frames ? pixels / frames : 0,
  };
}

const report = (name, f) =>
  console.error(
    `  ${name}: ${f.cpu.toFixed(2)} % (X server ${f.xServer.toFixed(2)} %), ${f.fps.toFixed(2)} frames/s, ${Math.round(f.pixelsPerFrame)} px/frame`,
  );

async function launch(desktop, binary, options) {
  process.env.VX_PROGRAM = binary; // the harness starts what this names
  const program = await desktop.launch(options);
  const { pid } = program.programProcess();
  return { program, pid };
}

const focus = (desktop, id) => onDisplay(desktop, "xdotool", ["windowfocus", "--sync", id]);

function visibleWindow(desktop, title) {
  const found = onDisplay(desktop, "xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).stdout.trim();
  if (!found) throw new Error(`no visible window named ${title}`);
  return found.split("\n")[0];
}

async function onScreen(session, selector, what) {
  await waitFor(what, () => session.execute(`return document.querySelector(${JSON.stringify(selector)}) !== null`), {
    timeoutMs: 20_000,
  });
}

const programOptions = (companion) => ({
  settings: settings({ dinoSeenLevel: 1, companionEnabled: companion, companionWhen: "background" }),
  files: { "stats.json": statsWithSession(30) },
});

// The main window's states, in one start of the program.
async function mainStates(desktop, bareWindow, results) {
  const { program, pid } = await launch(desktop, ours, programOptions(false));
  try {
    const { session } = program;
    await pageReady(program);
    await onScreen(session, ".dino-hero .dino-scene .actor", "the pet in its room");
    const main = visibleWindow(desktop, "Vornelix");
    const windows = windowsOf(desktop, pid);
    const mood = await session.execute("return document.querySelector('.dino-scene .actor').dataset.action");
    const span = async (name) => {
      await sleep(SETTLE_MS);
      const figures = await measure(desktop, pid, windows);
      results[name].push(figures);
      report(name, figures);
    };

    focus(desktop, main);
    await span("home, focused");
    results.notes.add(`the pet rests with the action "${mood}"`);

    const started = await invoke(session, "start_session", { pomodoro: false, focusMin: 25, breakMin: 5 });
    if (started.error) throw new Error(`start_session: ${started.error}`);
    await onScreen(session, ".running .timer", "the running ring");
    focus(desktop, main);
    await span("home, session");
    const stopped = await invoke(session, "stop_session");
    if (stopped.error) throw new Error(`stop_session: ${stopped.error}`);
    await waitFor("the start card back", () => session.execute("return document.querySelector('.running') === null"));

    focus(desktop, bareWindow);
    await waitFor("the page told it lost the focus", () => session.execute("return !document.hasFocus()"), {
      timeoutMs: 10_000,
    });
    await span("home, unfocused");

    focus(desktop, main);
    await session.execute(`
      for (const item of document.querySelectorAll("aside.sidebar nav .nav-item"))
        if (item.textContent.trim() === "Settings") item.click();`);
    await waitFor("the Settings screen", () => session.execute("return document.querySelector('.dino-scene') === null"));
    await span("settings");

    await session.execute(`
      for (const item of document.querySelectorAll("aside.sidebar nav .nav-item"))
        if (item.textContent.trim() === "Home") item.click();`);
    await onScreen(session, ".dino-hero .dino-scene .actor", "the pet back on the home screen");
    onDisplay(desktop, "xdotool", ["windowunmap", "--sync", main]);
    await waitFor("the page told it is hidden", () => session.execute("return document.hidden"), { timeoutMs: 10_000 });
    await span("hidden");
  } catch (error) {
    console.error(program.output().slice(-4000));
    throw error;
  } finally {
    await program.close();
  }
}

// The companion during a session, the main window hidden.
async function companionState(desktop, results) {
  const { program, pid } = await launch(desktop, ours, programOptions(true));
  try {
    const { session } = program;
    await pageReady(program);
    const started = await invoke(session, "start_session", { pomodoro: false, focusMin: 25, breakMin: 5 });
    if (started.error) throw new Error(`start_session: ${started.error}`);
    onDisplay(desktop, "xdotool", ["windowunmap", "--sync", visibleWindow(desktop, "Vornelix")]);
    await waitFor("the companion on screen", () => visibleWindow(desktop, "Vornelix Dino"), { timeoutMs: 30_000 });
    await sleep(SETTLE_MS);
    const figures = await measure(desktop, pid, windowsOf(desktop, pid));
    results["companion, session"].push(figures);
    report("companion, session", figures);
  } catch (error) {
    console.error(program.output().slice(-4000));
    throw error;
  } finally {
    await program.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const results = Object.fromEntries(states.map((name) => [name, []]));
results.notes = new Set();
const desktop = await startDesktop();
try {
  for (let round = 0; round < rounds; ++round) {
    // The bare window stays open through the round: it is the other window
    // the user works in while the main window is unfocused.
    const yardstick = await launch(desktop, bare, {});
    try {
      await onScreen(yardstick.program.session, "aside.sidebar nav .nav-item", "the bare page");
      const bareWindow = visibleWindow(desktop, "Bare");
      await sleep(SETTLE_MS);
      const first = await measure(desktop, yardstick.pid, windowsOf(desktop, yardstick.pid));
      results["bare web view"].push(first);
      report("bare web view", first);
      await mainStates(desktop, bareWindow, results);
      await sleep(SETTLE_MS);
      const second = await measure(desktop, yardstick.pid, windowsOf(desktop, yardstick.pid));
      results["bare web view"].push(second);
      report("bare web view", second);
    } finally {
      await yardstick.program.close();
    }
    await companionState(desktop, results);
    console.error(`round ${round + 1} of ${rounds} done`);
  }
} finally {
  await desktop.stop();
}

const load = (await import("node:os")).loadavg();
console.log(`${rounds} round(s) of ${seconds} s spans, medians; load average ${load.map((l) => l.toFixed(1)).join(" ")}`);
for (const note of results.notes) console.log(`(${note})`);
const header = ["state", "CPU % of one core", "X server %", "frames/s", "pixels/frame"];
const rows = states.map((name) => {
  const spans = results[name];
  return [
    name,
    median(spans.map((s) => s.cpu)).toFixed(2),
    median(spans.map((s) => s.xServer)).toFixed(2),
    median(spans.map((s) => s.fps)).toFixed(2),
    Math.round(median(spans.map((s) => s.pixelsPerFrame))).toString(),
  ];
});
const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
const line = (cells) => cells.map((c, i) => (i ? c.padStart(widths[i]) : c.padEnd(widths[i]))).join("  ");
console.log(line(header));
for (const row of rows) console.log(line(row));
console.log("goals: home focused and home session at most 5 %, unfocused 2 %, hidden 0.5 %, companion 3 %");
