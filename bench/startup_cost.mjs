// The program against a bare GTK + WebKitGTK program (bench/bare_webview.cpp:
// one window, one custom scheme, one message handler, our web-view
// settings), started in turns under one virtual display, each with fresh
// HOME and XDG folders and driven by WebKitWebDriver the same way:
//   - start-up: the program process's launch (as the kernel records it, to
//     10 ms) to the first frame with the whole screen drawn (the sidebar's
//     seven items in English and the content beside it);
//   - memory a minute after launch: private (Private_Clean + Private_Dirty)
//     and proportional (Pss) memory of the process and every process below
//     it (web and network processes, sandbox helpers), from smaps_rollup,
//     and the native process's own private memory;
//   - idle CPU of that tree over the next minute, nobody touching it;
//   - for the program only, the same minute again on the Settings screen,
//     where the pet is not drawn: the difference is what the pet's scene
//     costs at rest.
// The program starts onboarded, in English, without the companion window
// (the bare program has one window). Rounds alternate which program goes
// first; the figures are medians over the rounds.
//   VX_PROGRAM=build/vornelix VX_BARE=build/bench/bare_webview \
//     node bench/startup_cost.mjs [rounds=3] [idle seconds=60] [memory at seconds=60]

import fs from "node:fs";
import { startDesktop } from "../tests/e2e/program.mjs";
import { cpuTicks, processTree, ticksPerSecond } from "./proc_tree.mjs";

const rounds = Number(process.argv[2] ?? 3);
const idleSeconds = Number(process.argv[3] ?? 60);
const MEMORY_AT_MS = Number(process.argv[4] ?? 60) * 1000;
const SETTLE_MS = 5_000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const ours = process.env.VX_PROGRAM;
const bare = process.env.VX_BARE;
if (!ours || !bare) throw new Error("VX_PROGRAM names the program and VX_BARE the bare web-view program");

const programs = [
  { name: "bare", binary: bare, options: {} },
  {
    name: "program",
    binary: ours,
    options: { settings: { onboarded: true, language: "en", notifications: false, companionEnabled: false } },
  },
];

// Resolves at the frame after the whole English screen is in the document.
const SCREEN_DRAWN = `
  const done = arguments[arguments.length - 1];
  const drawn = () => {
    const items = document.querySelectorAll("aside.sidebar nav .nav-item");
    const content = document.querySelector("main.content");
    return document.documentElement.lang === "en" && items.length === 7 &&
      items[0].textContent.trim() === "Home" && content !== null && content.childElementCount > 0;
  };
  const finish = () => requestAnimationFrame(() => done(performance.timeOrigin + performance.now()));
  if (drawn()) {
    finish();
  } else {
    const observer = new MutationObserver(() => {
      if (!drawn()) return;
      observer.disconnect();
      finish();
    });
    observer.observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  }
`;

// kB of each smaps_rollup field, summed over the processes.
function memoryOf(pids) {
  const sum = { Pss: 0, Private: 0, Rss: 0 };
  for (const pid of pids) {
    let text;
    try {
      text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    } catch {
      continue;
    }
    const field = (name) => Number(text.match(new RegExp(`^${name}:\\s+(\\d+) kB`, "m"))?.[1] ?? 0);
    sum.Pss += field("Pss");
    sum.Rss += field("Rss");
    sum.Private += field("Private_Clean") + field("Private_Dirty");
  }
  return sum;
}

// Percent of one core the tree used over `seconds`.
async function idleCpu(root, seconds) {
  const before = cpuTicks(processTree(root));
  const start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = cpuTicks(processTree(root));
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  let used = 0;
  for (const [pid, { ticks }] of after) used += ticks - (before.get(pid)?.ticks ?? 0);
  return (100 * used) / ticksPerSecond / wall;
}

// Shared libraries mapped into the program's own process.
function librariesOf(pid) {
  const maps = fs.readFileSync(`/proc/${pid}/maps`, "utf8");
  return new Set([...maps.matchAll(/\s(\/\S+\.so[.\d]*)$/gm)].map((m) => m[1]));
}

async function measure(desktop, { name, binary, options }) {
  process.env.VX_PROGRAM = binary; // the harness starts what this names
  const program = await desktop.launch(options);
  try {
    const { session } = program;
    let drawnAt;
    for (let attempt = 0; attempt < 100 && drawnAt === undefined; ++attempt) {
      try {
        drawnAt = await session.executeAsync(SCREEN_DRAWN);
      } catch {
        await sleep(20); // the first document may still be the empty one
      }
    }
    if (drawnAt === undefined) throw new Error(`${name}: the screen was never drawn`);
    const { pid, startedAt } = program.programProcess();
    const result = { startMs: drawnAt - startedAt };
    const libraries = librariesOf(pid);
    result.libraries = libraries.size;
    result.httpStack = [...libraries].filter((l) => /libcurl|libssl|libldap|libssh/.test(l)).length;

    await sleep(Math.max(0, startedAt + MEMORY_AT_MS - Date.now()));
    const memory = memoryOf(processTree(pid));
    result.ownPrivateMiB = memoryOf([pid]).Private / 1024;
    result.privateMiB = memory.Private / 1024;
    result.pssMiB = memory.Pss / 1024;
    result.rssMiB = memory.Rss / 1024;
    result.processes = processTree(pid).length;
    result.idle = await idleCpu(pid, idleSeconds);

    if (name === "program") {
      await session.execute(`
        for (const item of document.querySelectorAll("aside.sidebar nav .nav-item"))
          if (item.textContent.trim() === "Settings") item.click();`);
      await sleep(SETTLE_MS);
      result.idleNoPet = await idleCpu(pid, idleSeconds);
    }
    return result;
  } finally {
    await program.close();
  }
}

const median = (values) => {
  const sorted = values.filter((v) => v !== undefined).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : NaN;
};

const desktop = await startDesktop();
const results = { bare: [], program: [] };
try {
  for (let round = 0; round < rounds; ++round) {
    const order = round % 2 ? [...programs].reverse() : programs;
    for (const entry of order) {
      const r = await measure(desktop, entry);
      results[entry.name].push(r);
      console.log(
        `round ${round + 1} ${entry.name.padEnd(7)}: start ${r.startMs.toFixed(0)} ms, private ${r.privateMiB.toFixed(1)} MiB, ` +
          `pss ${r.pssMiB.toFixed(1)} MiB, rss ${r.rssMiB.toFixed(1)} MiB (${r.processes} processes; ` +
          `the native process alone private ${r.ownPrivateMiB.toFixed(1)} MiB), ` +
          `idle ${r.idle.toFixed(2)} %` +
          (r.idleNoPet !== undefined ? ` (${r.idleNoPet.toFixed(2)} % on Settings)` : "") +
          `, ${r.libraries} libraries mapped, ${r.httpStack} of the HTTP stack`,
      );
    }
  }
} finally {
  await desktop.stop();
}

const m = (name, key) => median(results[name].map((r) => r[key]));
const start = m("program", "startMs") / m("bare", "startMs");
const privateExtra = m("program", "privateMiB") - m("bare", "privateMiB");
const pss = m("program", "pssMiB") / m("bare", "pssMiB");
const idle = m("program", "idle") / m("bare", "idle");
const verdict = (ok) => (ok ? "met" : "NOT met");
console.log(`medians over ${rounds} rounds (program / bare):`);
console.log(
  `  start-up to the drawn screen: ${m("program", "startMs").toFixed(0)} / ${m("bare", "startMs").toFixed(0)} ms = ` +
    `${start.toFixed(2)} times (goal at most 1.1: ${verdict(start <= 1.1)})`,
);
console.log(
  `  private memory of the tree:   ${m("program", "privateMiB").toFixed(1)} / ${m("bare", "privateMiB").toFixed(1)} MiB = ` +
    `${privateExtra >= 0 ? "+" : ""}${privateExtra.toFixed(1)} MiB (goal at most +3 MiB: ${verdict(privateExtra <= 3)})`,
);
console.log(
  `  private memory of the native process alone: ${m("program", "ownPrivateMiB").toFixed(1)} / ` +
    `${m("bare", "ownPrivateMiB").toFixed(1)} MiB`,
);
console.log(
  `  proportional memory (Pss):    ${m("program", "pssMiB").toFixed(1)} / ${m("bare", "pssMiB").toFixed(1)} MiB = ${pss.toFixed(2)} times`,
);
console.log(
  `  idle CPU of the tree:         ${m("program", "idle").toFixed(2)} / ${m("bare", "idle").toFixed(2)} % of a core = ` +
    `${idle.toFixed(2)} times (goal at most 1.2: ${verdict(idle <= 1.2)})`,
);
console.log(
  `  the program idle on Settings (no pet drawn): ${m("program", "idleNoPet").toFixed(2)} %; ` +
    `the pet's scene at rest costs ${(m("program", "idle") - m("program", "idleNoPet")).toFixed(2)} % of a core`,
);
