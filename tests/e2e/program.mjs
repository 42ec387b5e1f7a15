// The real program as a person meets it, driven through WebKitGTK's
// WebDriver server: a virtual display and a session bus of our own, then,
// for each start, fresh HOME and XDG folders (with the data files a test
// prepares), a WebKitWebDriver on a free port and a WebDriver session that
// starts the program with the automation flag.
//
//   const desktop = await startDesktop();
//   const program = await desktop.launch({
//     settings: { onboarded: true, language: "en" },   // settings.json
//     files: { "stats.json": {...}, "pet.json": {...} }, // more of the data folder
//   });
//   await program.session.find(...);                    // webdriver.mjs
//   await program.screenshot("name");                   // VX_SCREENSHOTS/name.png
//   ...
//   await program.close();
//   await desktop.stop();

import { spawn, spawnSync } from "node:child_process";
import { randomUUID } from "node:crypto";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { Session, waitFor } from "./webdriver.mjs";

export const IDENTIFIER = "com.sarn.quintarello";
export const AUTOMATION_FLAG = "--automation";

// Every process we start leads a process group of its own; all of them
// are ended however the test run ends.
const groups = new Set();
// Temporary folders of starts not closed yet.
const roots = new Set();
function endEverything() {
  for (const pid of groups) {
    try {
      process.kill(-pid, "SIGKILL");
    } catch {}
  }
  groups.clear();
  for (const root of roots) fs.rmSync(root, { recursive: true, force: true });
  roots.clear();
}
process.on("exit", endEverything);
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"])
  process.on(signal, () => {
    endEverything();
    process.exit(128 + os.constants.signals[signal]);
  });

function startGroup(command, args, options) {
  const child = spawn(command, args, { ...options, detached: true });
  if (child.pid) groups.add(child.pid);
  child.on("exit", () => groups.delete(child.pid));
  child.on("error", (error) => {
    child.failure = new Error(`cannot start ${command}: ${error.message}`);
  });
  return child;
}

function endGroup(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const ended = new Promise((resolve) => child.once("exit", resolve));
  try {
    process.kill(-child.pid, "SIGTERM");
  } catch {}
  const timer = setTimeout(() => {
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch {}
  }, 3000);
  return ended.finally(() => clearTimeout(timer));
}

// Processes whose environment carries `marker` (the program and its web
// processes, which WebKitWebDriver starts in groups of their own).
function processesMarked(marker) {
  const found = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      if (fs.readFileSync(`/proc/${entry}/environ`, "latin1").split("\0").includes(marker)) found.push(Number(entry));
    } catch {}
  }
  return found;
}

// When a process started, in wall-clock milliseconds (to the kernel's
// clock tick, 10 ms).
function processStartedAt(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const ticks = Number(fields[19]); // starttime, the 22nd field, in 1/100 s since boot
  const now = Date.now();
  const uptimeMs = Number(fs.readFileSync("/proc/uptime", "utf8").split(" ")[0]) * 1000;
  return now - (uptimeMs - ticks * 10);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Reads one line from a child's extra pipe (Xvfb -displayfd, dbus-daemon
// --print-address).
function firstLine(child, stream, what, timeoutMs = 15_000) {
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`no ${what} within ${timeoutMs} ms`)), timeoutMs);
    child.on("error", () => {
      clearTimeout(timer);
      reject(child.failure);
    });
    stream.on("data", (chunk) => {
      text += chunk;
      const end = text.indexOf("\n");
      if (end >= 0) {
        clearTimeout(timer);
        resolve(text.slice(0, end).trim());
      }
    });
    stream.on("close", () => {
      clearTimeout(timer);
      reject(child.failure ?? new Error(`no ${what}: the stream ended`));
    });
  });
}

const KEEP_DRAWING = `
  window.__vxKeepDrawing = true;
  const style = document.documentElement.style;
  let frames = 0;
  const tick = () => {
    const on = window.__vxKeepDrawing && frames++ < 600;
    style.outline = on && frames % 2 ? "1px solid transparent" : "";
    if (on) requestAnimationFrame(tick);
  };
  tick();
`;

export function programPath() {
  const program = process.env.VX_PROGRAM;
  if (!program) throw new Error("VX_PROGRAM names the program to test");
  return program;
}

export function screenshotsDir() {
  return process.env.VX_SCREENSHOTS ?? path.join(os.tmpdir(), "vornelix-screenshots");
}

// A virtual display (free display number) and a private session bus.
export async function startDesktop({ width = 1280, height = 800 } = {}) {
  const xvfb = startGroup("Xvfb", ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const display = `:${await firstLine(xvfb, xvfb.stdio[3], "display number from Xvfb")}`;
  const bus = startGroup("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const busAddress = await firstLine(bus, bus.stdout, "session bus address");
  const running = new Set();

  return {
    display,
    // Whether a window of that title is on screen (tests/webview/x11's
    // lister, named by VX_X11_WINDOWS).
    windowVisible(title) {
      const lister = process.env.VX_X11_WINDOWS;
      if (!lister) throw new Error("VX_X11_WINDOWS names the X11 window lister");
      return spawnSync(lister, ["visible", title], { env: { ...process.env, DISPLAY: display } }).status === 0;
    },
    async launch(options = {}) {
      const program = await launchProgram({ ...options, display, busAddress });
      running.add(program);
      const close = program.close;
      program.close = async () => {
        running.delete(program);
        await close();
      };
      return program;
    },
    async stop() {
      for (const program of [...running]) await program.close();
      await endGroup(bus);
      await endGroup(xvfb);
    },
  };
}

// The data folder's files a test prepares: JSON values are written as
// JSON, strings as they are.
function writeDataFiles(dataDir, files) {
  fs.mkdirSync(dataDir, { recursive: true });
  for (const [name, content] of Object.entries(files)) {
    const text = typeof content === "string" ? content : JSON.stringify(content, null, 2) + "\n";
    fs.writeFileSync(path.join(dataDir, name), text);
  }
}

async function startDriver(env, log) {
  for (let attempt = 0; ; ++attempt) {
    const port = await freePort();
    const driver = startGroup("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", log, log] });
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitFor(
        "WebKitWebDriver ready",
        async () => {
          if (driver.failure) throw driver.failure;
          if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended with ${driver.exitCode}`);
          const response = await fetch(`${base}/status`);
          return response.ok && (await response.json()).value?.ready;
        },
        { timeoutMs: 10_000 },
      );
      return { driver, base };
    } catch (error) {
      await endGroup(driver);
      // Someone took the port between our look and the driver's bind.
      if (attempt >= 2) throw error;
    }
  }
}

// Starts the program with `args`, after the automation flag unless
// `automationFlag` is false (then no session is expected: `session` stays
// unset and `sessionGranted()` says whether one came all the same).
async function launchProgram({ display, busAddress, files = {}, settings, args = [], automationFlag = true }) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "vornelix-e2e-"));
  roots.add(root);
  const dirs = {};
  for (const name of ["home", "data", "config", "cache", "state", "runtime"]) {
    dirs[name] = path.join(root, name);
    fs.mkdirSync(dirs[name], { mode: 0o700 });
  }
  const dataDir = path.join(dirs.data, IDENTIFIER);
  writeDataFiles(dataDir, settings ? { "settings.json": settings, ...files } : files);

  const runId = randomUUID();
  const marker = `VX_E2E_RUN=${runId}`;
  const env = {
    PATH: process.env.PATH,
    LANG: "C.UTF-8",
    DISPLAY: display,
    DBUS_SESSION_BUS_ADDRESS: busAddress,
    NO_AT_BRIDGE: "1",
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_STATE_HOME: dirs.state,
    XDG_RUNTIME_DIR: dirs.runtime,
    // Marks every process of this start, for the clean-up.
    VX_E2E_RUN: runId,
    // The program adds a line here for every get_state it answers.
    VORNELIX_TEST_MARKER: path.join(root, "answered"),
  };
  const logPath = path.join(root, "program.log");
  const log = fs.openSync(logPath, "a");
  let driver;
  let session;
  let closed = false;
  const close = async () => {
    if (closed) return;
    closed = true;
    if (session) await session.delete().catch(() => {});
    session = undefined;
    await endGroup(driver);
    for (const pid of processesMarked(marker)) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {}
    }
    fs.closeSync(log);
    fs.rmSync(root, { recursive: true, force: true });
    roots.delete(root);
  };
  let launchedAt;
  try {
    let base;
    ({ driver, base } = await startDriver(env, log));
    launchedAt = Date.now();
    const request = Session.create(base, {
      "webkitgtk:browserOptions": { binary: programPath(), args: automationFlag ? [AUTOMATION_FLAG, ...args] : args },
    });
    if (automationFlag) {
      session = await request;
      await session.setTimeouts({ script: 15_000 });
    } else {
      // A plain start: the driver's request must stay unanswered.
      request.then((granted) => (session = granted), () => {});
    }
  } catch (error) {
    const output = fs.existsSync(logPath) ? fs.readFileSync(logPath, "utf8") : "";
    await close();
    throw new Error(`${error.message}\n--- program and driver output\n${output}`);
  }
  return {
    session,
    sessionGranted: () => session !== undefined,
    // Wall-clock time just before the session asked for the program.
    launchedAt,
    dataDir,
    dirs,
    readDataFile: (name) => fs.readFileSync(path.join(dataDir, name), "utf8"),
    output: () => fs.readFileSync(logPath, "utf8"),
    // The program's own process (not its web processes): its id and when
    // it started.
    programProcess() {
      const program = fs.realpathSync(programPath());
      for (const pid of processesMarked(marker)) {
        try {
          if (fs.readlinkSync(`/proc/${pid}/exe`) === program) return { pid, startedAt: processStartedAt(pid) };
        } catch {}
      }
      return undefined;
    },
    // Keeps the program's and the driver's output beside the screenshots.
    keepOutput(name) {
      fs.mkdirSync(screenshotsDir(), { recursive: true });
      fs.copyFileSync(logPath, path.join(screenshotsDir(), `${name}.log`));
    },
    // How many get_state calls of the main window the program has answered.
    stateLoads() {
      const file = env.VORNELIX_TEST_MARKER;
      if (!fs.existsSync(file)) return 0;
      return fs.readFileSync(file, "utf8").split("\n").filter((line) => line === "get_state main").length;
    },
    async screenshot(name) {
      const dir = screenshotsDir();
      fs.mkdirSync(dir, { recursive: true });
      const file = path.join(dir, `${name}.png`);
      // The driver's screenshot waits for the next drawn frame, and a page
      // at rest draws none: an invisible change keeps frames coming.
      await session.execute(KEEP_DRAWING);
      try {
        fs.writeFileSync(file, await session.screenshot());
      } finally {
        await session.execute("window.__vxKeepDrawing = false;").catch(() => {});
      }
      return file;
    },
    close,
  };
}
