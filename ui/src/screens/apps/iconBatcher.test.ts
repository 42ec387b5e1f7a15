import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createIconBatcher, NO_ICON } from "./iconBatcher";

const paths = (n: number, from = 0) => Array.from({ length: n }, (_, i) => `/usr/bin/p${from + i}`);

describe("icon batcher", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const setup = (answer: (asked: string[]) => Promise<Record<string, string>>) => {
    const fetch = vi.fn(answer);
    return { fetch, batcher: createIconBatcher(fetch) };
  };
  const iconsFor = (asked: string[]) => Promise.resolve(Object.fromEntries(asked.map((p) => [p, `png:${p}`])));

  it("sends forty rows and one that comes 50 ms later in one call, 80 ms after the last", async () => {
    const { fetch, batcher } = setup(iconsFor);
    paths(40).forEach((p) => batcher.request(p));
    await vi.advanceTimersByTimeAsync(50);
    batcher.request("/late");
    await vi.advanceTimersByTimeAsync(79);
    expect(fetch).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(fetch.mock.calls[0][0]).toEqual([...paths(40), "/late"]);
    expect(batcher.get("/late")).toBe("png:/late");
  });

  it("gives a row that comes after the call went out a call of its own", async () => {
    const { fetch, batcher } = setup(iconsFor);
    paths(3).forEach((p) => batcher.request(p));
    await vi.advanceTimersByTimeAsync(80);
    batcher.request("/after");
    await vi.advanceTimersByTimeAsync(80);
    expect(fetch.mock.calls.map((c) => c[0])).toEqual([paths(3), ["/after"]]);
  });

  it("never asks again for a path already asked, answered, in flight or without an icon", async () => {
    let release: (v: Record<string, string>) => void = () => {};
    const { fetch, batcher } = setup(() => new Promise((r) => (release = r)));
    batcher.request("/a");
    batcher.request("/b");
    batcher.request("/a");
    await vi.advanceTimersByTimeAsync(80);
    batcher.request("/a"); // still in flight
    await vi.advanceTimersByTimeAsync(80);
    expect(fetch).toHaveBeenCalledTimes(1);
    release({ "/a": "AAAA" });
    await vi.advanceTimersByTimeAsync(0);
    expect(batcher.get("/a")).toBe("AAAA");
    expect(batcher.get("/b")).toBe(NO_ICON);
    batcher.request("/a");
    batcher.request("/b");
    await vi.advanceTimersByTimeAsync(200);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("marks every path of a failed call as having no icon and never asks for them again", async () => {
    const { fetch, batcher } = setup(() => Promise.reject("native side gone"));
    const listener = vi.fn();
    batcher.subscribe(listener);
    paths(2).forEach((p) => batcher.request(p));
    await vi.advanceTimersByTimeAsync(80);
    expect(paths(2).map((p) => batcher.get(p))).toEqual([NO_ICON, NO_ICON]);
    expect(listener).toHaveBeenCalledTimes(1);
    paths(2).forEach((p) => batcher.request(p));
    await vi.advanceTimersByTimeAsync(200);
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});
