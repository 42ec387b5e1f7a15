// A program's process tree and its CPU time, read from /proc: the program's
// process and every process below it (the web engine's processes and any
// sandbox wrapper), by parent links.
import { spawnSync } from "node:child_process";
import fs from "node:fs";

export const ticksPerSecond = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout) || 100;

export function processTree(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const tree = [root];
  for (let i = 0; i < tree.length; ++i) for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

// Each live process's name and CPU clock ticks so far (utime + stime, the
// 14th and 15th fields of its stat line).
export function cpuTicks(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks.set(pid, { name, ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {}
  }
  return ticks;
}
