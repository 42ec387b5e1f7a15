import { afterEach, describe, expect, it, vi } from "vitest";
import { plugins } from "../native";
import { fractionOf, tallyAfter, type DownloadEvent, type DownloadTally } from "./downloadProgress";
import { checkForUpdate, UPDATE_DOWNLOAD_EVENT, updateFromAnswer } from "./updateCheck";

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__VX__;
});

describe("update check", () => {
  it.each([
    ["null", "none", null],
    ["nothing", "none", undefined],
    ["a record with a version", "available", { version: "0.4.0", currentVersion: "0.3.1", body: "notes", rid: 7 }],
    ["a record without a version", "error", { currentVersion: "0.3.1" }],
    ["an empty version", "error", { version: "" }],
    ["a bare text", "error", "0.4.0"],
  ])("reads %s as %s", (_, status, answer) => {
    expect(updateFromAnswer(answer).status).toBe(status);
  });

  it("keeps the version and notes, with empty notes and no date when the feed has none", () => {
    const full = updateFromAnswer({ version: "0.4.0", currentVersion: "0.3.1", date: "2026-12-01", body: "Fixes" });
    const bare = updateFromAnswer({ version: "0.4.0" });
    expect(full.status === "available" && [full.update.version, full.update.currentVersion, full.update.date, full.update.body]).toEqual([
      "0.4.0",
      "0.3.1",
      "2026-12-01",
      "Fixes",
    ]);
    expect(bare.status === "available" && [bare.update.body, bare.update.date]).toEqual(["", null]);
  });

  it("turns a rejected check into an error result, never a rejection", async () => {
    vi.spyOn(plugins, "updaterCheck").mockRejectedValue("the updater's check and install are not built yet");
    expect(await checkForUpdate()).toEqual({ status: "error", reason: "the updater's check and install are not built yet" });
  });

  it("passes the download's events to the caller while it runs, and stops listening after a failure", async () => {
    const handlers = new Map<number, (payload: unknown) => void>();
    let finish: ((ok: boolean) => void) | null = null;
    const calls: [string, unknown][] = [];
    window.__VX__ = {
      invoke: <T,>(name: string, args?: Record<string, unknown>) => {
        calls.push([name, args]);
        return name === "plugin:updater|download"
          ? new Promise<T>((resolve, reject) => (finish = (ok) => (ok ? resolve(null as T) : reject("download failed"))))
          : Promise.resolve(null as T);
      },
      listen: <T,>(event: string, handler: (payload: T) => void) => {
        expect(event).toBe(UPDATE_DOWNLOAD_EVENT);
        handlers.set(1, handler as (payload: unknown) => void);
        return Promise.resolve(1);
      },
      unlisten: (id: number) => {
        handlers.delete(id);
        return Promise.resolve();
      },
    };
    const result = updateFromAnswer({ version: "0.4.0" });
    if (result.status !== "available") throw new Error("no update");
    const seen: DownloadEvent[] = [];
    const running = result.update.download((event) => seen.push(event));
    await vi.waitFor(() => expect(finish).not.toBeNull());
    expect(handlers.size).toBe(1);
    handlers.get(1)!({ event: "Progress", data: { chunkLength: 3 } });
    finish!(false);
    await expect(running).rejects.toBe("download failed");
    expect(seen).toEqual([{ event: "Progress", data: { chunkLength: 3 } }]);
    expect(handlers.size).toBe(0);
    expect(calls).toEqual([["plugin:updater|download", { version: "0.4.0" }]]);
  });
});

describe("download progress", () => {
  const run = (events: DownloadEvent[]) => events.reduce<DownloadTally>(tallyAfter, { total: 0, received: 0 });
  const started = (contentLength?: number | null): DownloadEvent => ({ event: "Started", data: { contentLength } });
  const chunk = (chunkLength: number): DownloadEvent => ({ event: "Progress", data: { chunkLength } });

  it.each<[string, number, DownloadEvent[]]>([
    ["nothing yet", 0, []],
    ["a known length, a quarter received", 0.25, [started(400), chunk(60), chunk(40)]],
    ["more received than announced", 1, [started(100), chunk(80), chunk(80)]],
    ["no length", 0, [started(), chunk(500)]],
    ["a null length", 0, [started(null), chunk(500)]],
    ["a zero length", 0, [started(0), chunk(10)]],
    ["the end of the download", 1, [started(10), chunk(10), { event: "Finished" }]],
  ])("%s gives %d", (_, fraction, events) => {
    expect(fractionOf(run(events))).toBe(fraction);
  });
});
