// The page and the native side agree on what they say to each other: the
// api module calls exactly the native command table's commands with their
// argument keys in order, every plugin command the page calls exists with
// the keys the page sends, and the page's event list names the native
// events with the same payload types. The native build writes its side
// (build/generated/page_contract.json, or $VX_CONTRACT).

import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { api } from "./api";
import { nativeEvents, plugins } from "./native";

interface Contract {
  commands: Record<string, string[]>;
  pluginCommands: Record<string, string[]>;
  events: Record<string, string>;
}

type Calls = Record<string, string[]>;

function readContract(): Contract {
  const path = process.env.VX_CONTRACT ?? resolve(__dirname, "../../build/generated/page_contract.json");
  let text: string;
  try {
    text = readFileSync(path, "utf8");
  } catch {
    throw new Error(`${path} is missing: the native build writes it (./scripts/build.sh native)`);
  }
  return JSON.parse(text) as Contract;
}

// Calls every wrapper of a module once, with a stand-in for each parameter,
// and records the command each sends with its argument keys in order.
async function callsOf(module: Record<string, (...args: never[]) => Promise<unknown>>): Promise<Calls> {
  const calls: Calls = {};
  window.__VX__ = {
    invoke: (name, args) => {
      calls[name] = Object.keys(args ?? {});
      return Promise.resolve(null as never);
    },
    listen: () => Promise.resolve(0),
    unlisten: () => Promise.resolve(),
  };
  for (const wrapper of Object.values(module)) {
    const standIns = Array.from({ length: wrapper.length }, () => ({}) as never);
    await wrapper(...standIns);
  }
  return calls;
}

afterEach(() => {
  delete window.__VX__;
});

describe("the page's contract with the native side", () => {
  const contract = readContract();

  it("calls exactly the native commands, each with the keys the native side reads, in order", async () => {
    expect(await callsOf(api)).toEqual(contract.commands);
  });

  it("calls only plugin commands the native side has, with the keys it reads", async () => {
    const calls = await callsOf(plugins);
    const known = Object.fromEntries(Object.keys(calls).map((name) => [name, contract.pluginCommands[name]]));
    expect(calls).toEqual(known);
  });

  it("lists exactly the native events with the same payload types", () => {
    expect(nativeEvents).toEqual(contract.events);
  });
});
