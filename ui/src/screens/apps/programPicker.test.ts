import { act, renderHook } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api";
import type { AppEntry, CustomApp } from "../../state";
import { filterEntries, isAdded } from "./programFilter";
import { useProgramPicker } from "./useProgramPicker";

const entry = (name: string, exe = `${name.toLowerCase()}.exe`, path = `/opt/${name}`): AppEntry => ({ name, exe, path });
const custom = (exe: string, path: string | null = null): CustomApp => ({ id: exe, name: exe, exe, pathContains: null, path });

describe("picker filter", () => {
  const entries = [entry("Google Chrome", "chrome.exe"), entry("Steam"), entry("chromium", "chromium-browser.exe")];

  it.each([
    ["", ["Google Chrome", "Steam", "chromium"]],
    ["CHR", ["Google Chrome", "chromium"]],
    ["team", ["Steam"]],
    // The executable name and the path are not searched.
    ["browser", []],
    ["opt", []],
  ])("filter %j keeps %j in the given order", (filter, names) => {
    expect(filterEntries(entries, filter).map((e) => e.name)).toEqual(names);
  });
});

describe("added rule", () => {
  it.each([
    ["same exe, other path", entry("Steam", "steam.exe", "/a/steam"), [custom("steam.exe", "/b/steam")], true],
    ["other letter case", entry("Steam", "Steam.EXE"), [custom("steam.exe")], true],
    ["only the path matches", entry("Steam", "steam2.exe", "/b/steam"), [custom("steam.exe", "/b/steam")], false],
    ["no custom programs", entry("Steam"), [], false],
  ])("%s", (_, candidate, apps, added) => {
    expect(isAdded(candidate, apps)).toBe(added);
  });
});

describe("program picker requests", () => {
  afterEach(() => vi.restoreAllMocks());

  const deferred = <T,>() => {
    let resolve!: (value: T) => void;
    let reject!: (reason: unknown) => void;
    const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
    return { promise, resolve, reject };
  };

  it("fills the list only from the answer to the latest choice", async () => {
    const running = deferred<AppEntry[]>();
    const installed = deferred<AppEntry[]>();
    vi.spyOn(api, "listRunningApps").mockReturnValue(running.promise);
    vi.spyOn(api, "listInstalledApps").mockReturnValue(installed.promise);
    const { result } = renderHook(() => useProgramPicker());

    act(() => result.current.choose("running"));
    act(() => result.current.choose("installed"));
    await act(async () => installed.resolve([entry("Krita")]));
    await act(async () => running.resolve([entry("Steam")]));

    expect(result.current.source).toBe("installed");
    expect(result.current.entries.map((e) => e.name)).toEqual(["Krita"]);
    expect(result.current.loading).toBe(false);
  });

  it("keeps loading while only a stale answer came", async () => {
    const running = deferred<AppEntry[]>();
    vi.spyOn(api, "listRunningApps").mockReturnValue(running.promise);
    vi.spyOn(api, "listInstalledApps").mockReturnValue(new Promise(() => {}));
    const { result } = renderHook(() => useProgramPicker());

    act(() => result.current.choose("running"));
    act(() => result.current.choose("installed"));
    await act(async () => running.resolve([entry("Steam")]));

    expect(result.current.loading).toBe(true);
    expect(result.current.entries).toEqual([]);
  });

  it("leaves the loading line after a rejection until a later request succeeds, and resets the filter", async () => {
    const first = deferred<AppEntry[]>();
    const list = vi.spyOn(api, "listRunningApps").mockReturnValueOnce(first.promise);
    const { result } = renderHook(() => useProgramPicker());

    act(() => result.current.choose("running"));
    await act(async () => first.reject("Süreç listesi okunamadı"));
    expect(result.current.loading).toBe(true);

    act(() => result.current.setFilter("st"));
    list.mockResolvedValueOnce([entry("Steam")]);
    await act(async () => result.current.choose("running"));
    expect(result.current).toMatchObject({ loading: false, filter: "", entries: [entry("Steam")] });
  });
});
