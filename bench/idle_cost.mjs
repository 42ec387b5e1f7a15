// What the program costs while nobody uses it: the page's frame rate with
// the pet idling on the home screen and with a focus session's ring
// running, then the CPU time of the program and its web processes over a
// minute with the home screen on view and a minute with the window hidden
// (the pet's scene stops when the document is hidden). The real program
// under a virtual display, so WebKit draws in software; the pet has
// hatched (25 minutes of focus recorded, the hatching already seen).
//   VX_PROGRAM=build/vornelix node bench/idle_cost.mjs [cpu seconds]
//
// The frame rate counts requestAnimationFrame callbacks: the count itself
// asks for a frame each time, so the figure is the rate the page can keep
// with its animations running, not the rate at which it would draw alone.
// CPU time is utime + stime of the program's process and of every process
// below it (WebKitWebProcess, WebKitNetworkProcess and any sandbox wrapper),
// read from /proc at both ends of the span; a process that ends inside the
// span is not counted.

import { invoke, onDisplay, pageReady, settings, statsWithSession } from "../tests/e2e/person.mjs";
import { startDesktop } from "../tests/e2e/program.mjs";
import { cpuTicks, processTree, ticksPerSecond } from "./proc_tree.mjs";
import { waitFor } from "../tests/e2e/webdriver.mjs";

const cpuSeconds = Number(process.argv[2] ?? 60);
const FRAME_SPAN_MS = 5_000;
const SETTLE_MS = 5_000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Counts animation frames for a span and gives the gaps between them.
const COUNT_FRAMES = `
  const [spanMs, done] = arguments;
  const stamps = [];
  const start = performance.now();
  const tick = (now) => {
    stamps.push(now);
    if (now - start < spanMs) requestAnimationFrame(tick);
    else done({ stamps, elapsed: now - start, hidden: document.hidden });
  };
  requestAnimationFrame(tick);
`;

async function frameRate(session) {
  const { stamps, elapsed, hidden } = await session.executeAsync(COUNT_FRAMES, FRAME_SPAN_MS);
  const gaps = stamps.slice(1).map((at, i) => at - stamps[i]).sort((a, b) => a - b);
  const at = (q) => gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))] ?? NaN;
  return {
    fps: ((stamps.length - 1) * 1000) / elapsed,
    median: at(0.5),
    p95: at(0.95),
    longest: gaps.at(-1) ?? NaN,
    hidden,
  };
}

const describeFrames = (f) =>
  `${f.fps.toFixed(1)} frames/s (gap median ${f.median.toFixed(1)} ms, 95th ${f.p95.toFixed(1)} ms, longest ${f.longest.toFixed(1)} ms)` +
  (f.hidden ? " [document hidden!]" : "");

// Percent of one core the tree used over `seconds`, in total and by process.
async function cpuOver(root, seconds) {
  const before = cpuTicks(processTree(root));
  const startedAt = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = cpuTicks(processTree(root));
  const wallSeconds = Number(process.hrtime.bigint() - startedAt) / 1e9;
  const percent = (ticks) => (100 * ticks) / ticksPerSecond / wallSeconds;
  const byProcess = [];
  let total = 0;
  for (const [pid, { name, ticks }] of after) {
    const used = ticks - (before.get(pid)?.ticks ?? 0);
    total += used;
    byProcess.push(`${name} ${percent(used).toFixed(2)} %`);
  }
  const gone = [...before.keys()].filter((pid) => !after.has(pid)).length;
  return { total: percent(total), byProcess, wallSeconds, gone };
}

const describeCpu = (c) =>
  `${c.total.toFixed(2)} % of one core over ${c.wallSeconds.toFixed(1)} s (${c.byProcess.join(", ")})` +
  (c.gone ? `; ${c.gone} process(es) ended during the span, not counted` : "");

const options = {
  settings: settings({ dinoSeenLevel: 1 }),
  files: { "stats.json": statsWithSession(30) },
};

const desktop = await startDesktop();
const program = await desktop.launch(options);
try {
  const { session } = program;
  await pageReady(program);
  await waitFor("the pet in its room on the home screen", () =>
    session.execute("return document.querySelector('.dino-hero .dino-scene .actor') !== null"),
  );
  await sleep(SETTLE_MS);
  const { pid } = program.programProcess();
  const tree = cpuTicks(processTree(pid));
  console.log(`program ${pid} with ${[...tree.values()].map((p) => p.name).join(", ")}; clock ${ticksPerSecond} ticks/s`);

  // What keeps the page drawing while nothing happens.
  const running = await session.execute(`
    const names = document.getAnimations().filter((a) => a.playState === "running")
      .map((a) => a.animationName ?? a.transitionProperty ?? a.constructor.name);
    const counts = {};
    for (const name of names) counts[name] = (counts[name] ?? 0) + 1;
    return counts;`);
  const listed = Object.entries(running).map(([name, n]) => `${name} x${n}`).join(", ");
  console.log(`animations running at rest: ${listed || "none"}`);

  const idleFrames = await frameRate(session);
  console.log(`frame rate, pet idling on the home screen:   ${describeFrames(idleFrames)}`);

  const started = await invoke(session, "start_session", { pomodoro: false, focusMin: 25, breakMin: 5 });
  if (started.error) throw new Error(`start_session: ${started.error}`);
  await waitFor("the running ring", () => session.execute("return document.querySelector('.running .timer') !== null"));
  const ringFrames = await frameRate(session);
  console.log(`frame rate, a session's ring running:        ${describeFrames(ringFrames)}`);
  const stopped = await invoke(session, "stop_session");
  if (stopped.error) throw new Error(`stop_session: ${stopped.error}`);
  await waitFor("the start card back", () => session.execute("return document.querySelector('.running') === null"));
  await sleep(SETTLE_MS);

  const visible = await cpuOver(pid, cpuSeconds);
  console.log(`CPU, home screen on view, no session:  ${describeCpu(visible)}`);

  // Hides the main window from outside, as a window manager would unmap it.
  const found = onDisplay(desktop, "xdotool", ["search", "--onlyvisible", "--name", "^Vornelix$"]).stdout.trim().split("\n");
  if (!found[0]) throw new Error("xdotool finds no visible main window");
  for (const id of found) onDisplay(desktop, "xdotool", ["windowunmap", "--sync", id]);
  const hidden = await waitFor(
    "the page told it is hidden",
    () => session.execute("return document.hidden && document.querySelector('.dino-scene.dino-paused') !== null"),
    { timeoutMs: 10_000 },
  ).catch(() => false);
  if (!hidden) console.log("  (the page is not told it is hidden, or the scene did not pause, after the window was unmapped)");
  await sleep(SETTLE_MS);
  const away = await cpuOver(pid, cpuSeconds);
  console.log(`CPU, window hidden${hidden ? "" : " (page not told)"}, no session:  ${describeCpu(away)}`);
  console.log("goal: under 1 % on view, under 0.5 % hidden");
} catch (error) {
  console.error(program.output().slice(-4000));
  throw error;
} finally {
  await program.close();
  await desktop.stop();
}
