import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../api";
import { TextProvider } from "../i18n";
import type { AppState } from "../state";
import { makeState, runningSession } from "../test/fixtures";
import type { DownloadEvent } from "./downloadProgress";
import { UpdateDialog } from "./UpdateDialog";
import type { AvailableUpdate, UpdateCheckResult } from "./updateCheck";
import { CHECK_PERIOD_MS, FIRST_CHECK_MS } from "./usePeriodicUpdateCheck";

const check = vi.hoisted(() => vi.fn<() => Promise<UpdateCheckResult>>());
vi.mock("./updateCheck", async (original) => ({
  ...(await original<typeof import("./updateCheck")>()),
  checkForUpdate: check,
}));

type Download = (onEvent: (event: DownloadEvent) => void) => Promise<void>;

// An update whose download and install never end unless the test says so.
function offer(version: string, download: Download = () => new Promise(() => {}), body = "", install = () => new Promise<void>(() => {})) {
  const update: AvailableUpdate = {
    version,
    currentVersion: "0.3.1",
    date: null,
    body,
    download: vi.fn(download),
    install: vi.fn(install),
  };
  return { status: "available", update } satisfies UpdateCheckResult;
}

const idle = makeState({ settings: { language: "en" } });
const inSession = makeState({ settings: { language: "en" }, session: runningSession(Date.now()) });

function show(state: AppState) {
  const view = render(
    <TextProvider language="en">
      <UpdateDialog state={state} />
    </TextProvider>,
  );
  return (next: AppState) =>
    view.rerender(
      <TextProvider language="en">
        <UpdateDialog state={next} />
      </TextProvider>,
    );
}

const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
const settle = () => advance(0);
const title = () => screen.queryByRole("dialog")?.querySelector("h2")?.textContent ?? null;
const nowButton = () => screen.getByRole("button", { name: /Update now|Installing/ }) as HTMLButtonElement;
const laterButton = () => screen.getByRole("button", { name: "Later" }) as HTMLButtonElement;
const bar = () => screen.queryByRole("progressbar");
const alertText = () => screen.queryByRole("alert")?.textContent ?? null;

beforeEach(() => {
  vi.useFakeTimers();
  check.mockReset();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("update dialog: periodic check", () => {
  it("checks first 2.5 s after mount and shows the update with its notes, focusing the update button", async () => {
    check.mockResolvedValue(offer("0.4.0", undefined, "Fixes.\nFaster start."));
    show(idle);
    await advance(FIRST_CHECK_MS - 1);
    expect(check).not.toHaveBeenCalled();
    await advance(1);
    expect(check).toHaveBeenCalledTimes(1);
    expect(title()).toBe("New version ready: 0.4.0");
    expect(screen.getByRole("dialog").getAttribute("aria-labelledby")).toBe(screen.getByRole("dialog").querySelector("h2")!.id);
    expect(document.querySelector(".update-notes")!.textContent).toBe("Fixes.\nFaster start.");
    expect(document.activeElement).toBe(nowButton());
    expect(bar()).toBeNull();
  });

  it.each<[string, () => Promise<UpdateCheckResult>]>([
    ["none", () => Promise.resolve({ status: "none" })],
    ["error", () => Promise.resolve({ status: "error", reason: "offline" })],
  ])("a check answering %s shows nothing", async (_, answer) => {
    check.mockImplementation(answer);
    show(idle);
    await advance(FIRST_CHECK_MS);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("keeps the first update found while later checks go on finding newer ones", async () => {
    check.mockResolvedValueOnce({ status: "none" }).mockResolvedValueOnce(offer("0.4.0")).mockResolvedValue(offer("0.5.0"));
    show(idle);
    await advance(FIRST_CHECK_MS);
    expect(title()).toBeNull();
    await advance(CHECK_PERIOD_MS - FIRST_CHECK_MS);
    expect(title()).toBe("New version ready: 0.4.0");
    await advance(CHECK_PERIOD_MS);
    expect(check).toHaveBeenCalledTimes(3);
    expect(title()).toBe("New version ready: 0.4.0");
  });

  it("skips checks while offline and checks as soon as the window is online again", async () => {
    const online = vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    check.mockResolvedValue(offer("0.4.0"));
    show(idle);
    await advance(FIRST_CHECK_MS + CHECK_PERIOD_MS);
    expect(check).not.toHaveBeenCalled();
    online.mockReturnValue(true);
    await act(async () => {
      window.dispatchEvent(new Event("online"));
    });
    expect(check).toHaveBeenCalledTimes(1);
    expect(title()).toBe("New version ready: 0.4.0");
  });

  it("stops checking when it goes away", async () => {
    check.mockResolvedValue({ status: "none" });
    render(<UpdateDialog state={idle} />).unmount();
    await advance(FIRST_CHECK_MS + CHECK_PERIOD_MS);
    window.dispatchEvent(new Event("online"));
    expect(check).not.toHaveBeenCalled();
  });
});

describe("update dialog: visibility", () => {
  it("waits out a session and comes back after it, but not after Later", async () => {
    check.mockResolvedValue(offer("0.4.0"));
    const update = show(inSession);
    await advance(FIRST_CHECK_MS);
    expect(check).toHaveBeenCalledTimes(1);
    expect(title()).toBeNull();

    update(idle);
    expect(title()).toBe("New version ready: 0.4.0");
    expect(document.activeElement).toBe(nowButton());
    update(inSession);
    expect(title()).toBeNull();
    update(idle);
    fireEvent.click(laterButton());
    expect(title()).toBeNull();
    update(inSession);
    update(idle);
    await advance(CHECK_PERIOD_MS);
    expect(title()).toBeNull();
  });
});

describe("update dialog: installing", () => {
  it("downloads first, then shows a refusal of prepare_update verbatim without installing, and installs on a retry", async () => {
    const prepare = vi.spyOn(api, "prepareUpdate").mockRejectedValueOnce("Can't install an update during a focus session");
    const found = offer("0.4.0", () => Promise.resolve());
    check.mockResolvedValue(found);
    show(idle);
    await advance(FIRST_CHECK_MS);

    fireEvent.click(nowButton());
    await settle();
    expect(found.update.download).toHaveBeenCalledTimes(1);
    expect(prepare).toHaveBeenCalledTimes(1);
    expect(alertText()).toBe("Can't install an update during a focus session");
    expect(found.update.install).not.toHaveBeenCalled();
    expect(bar()).toBeNull();
    expect(nowButton().disabled).toBe(false);
    expect(console.error).toHaveBeenCalled();

    prepare.mockResolvedValue(null);
    fireEvent.click(nowButton());
    await settle();
    expect([vi.mocked(found.update.download).mock.calls.length, prepare.mock.calls.length]).toEqual([2, 2]);
    expect(found.update.install).toHaveBeenCalledTimes(1);
    expect(alertText()).toBeNull();
    expect(nowButton().textContent).toBe("Installing");
    expect([nowButton().disabled, laterButton().disabled]).toEqual([true, true]);
  });

  it("shows the download's progress while it runs, before the session check", async () => {
    const prepare = vi.spyOn(api, "prepareUpdate").mockResolvedValue(null);
    let report: (event: DownloadEvent) => void = () => {};
    check.mockResolvedValue(
      offer("0.4.0", (onEvent) => {
        report = onEvent;
        return new Promise(() => {});
      }),
    );
    show(idle);
    await advance(FIRST_CHECK_MS);

    fireEvent.click(nowButton());
    await settle();
    expect(prepare).not.toHaveBeenCalled();
    expect(nowButton().textContent).toBe("Installing");
    expect(bar()!.getAttribute("aria-valuenow")).toBe("0");

    const reportAll = (events: DownloadEvent[]) => act(() => events.forEach((event) => report(event)));
    reportAll([{ event: "Started", data: { contentLength: 1000 } }, { event: "Progress", data: { chunkLength: 254 } }]);
    expect(bar()!.getAttribute("aria-valuenow")).toBe("25");
    expect((bar()!.firstElementChild as HTMLElement).style.width).toBe("25%");
    reportAll([{ event: "Progress", data: { chunkLength: 900 } }]);
    expect(bar()!.getAttribute("aria-valuenow")).toBe("100");
  });

  it("after a failed download shows the failure text, drops the bar, and starts over from the download", async () => {
    const prepare = vi.spyOn(api, "prepareUpdate").mockResolvedValue(null);
    const download = vi
      .fn<Download>()
      .mockImplementationOnce(async (onEvent) => {
        onEvent({ event: "Started", data: { contentLength: 100 } });
        onEvent({ event: "Progress", data: { chunkLength: 40 } });
        throw "signature mismatch";
      })
      .mockImplementation(() => new Promise(() => {}));
    check.mockResolvedValue(offer("0.4.0", download));
    show(idle);
    await advance(FIRST_CHECK_MS);

    fireEvent.click(nowButton());
    await settle();
    expect(alertText()).toBe("The update couldn't be installed. You're still on the old version, try again in a bit.");
    expect(bar()).toBeNull();
    expect(nowButton().textContent).toBe("Update now");
    expect(console.error).toHaveBeenCalledWith(expect.stringContaining("0.4.0"), "signature mismatch");

    expect(prepare).not.toHaveBeenCalled();

    fireEvent.click(nowButton());
    await settle();
    expect(download).toHaveBeenCalledTimes(2);
    expect(prepare).not.toHaveBeenCalled();
    expect(alertText()).toBeNull();
    expect(bar()!.getAttribute("aria-valuenow")).toBe("0");
  });

  it("keeps the bar empty when the download's length is unknown", async () => {
    vi.spyOn(api, "prepareUpdate").mockResolvedValue(null);
    check.mockResolvedValue(
      offer("0.4.0", (onEvent) => {
        onEvent({ event: "Started", data: {} });
        onEvent({ event: "Progress", data: { chunkLength: 5000 } });
        return new Promise(() => {});
      }),
    );
    show(idle);
    await advance(FIRST_CHECK_MS);
    fireEvent.click(nowButton());
    await settle();
    expect(bar()!.getAttribute("aria-valuenow")).toBe("0");
  });

  it("goes on installing while a session hides it", async () => {
    vi.spyOn(api, "prepareUpdate").mockResolvedValue(null);
    let report: (event: DownloadEvent) => void = () => {};
    check.mockResolvedValue(
      offer("0.4.0", (onEvent) => {
        report = onEvent;
        return new Promise(() => {});
      }),
    );
    const update = show(idle);
    await advance(FIRST_CHECK_MS);
    fireEvent.click(nowButton());
    await settle();
    update(inSession);
    act(() => {
      report({ event: "Started", data: { contentLength: 10 } });
      report({ event: "Progress", data: { chunkLength: 5 } });
    });
    update(idle);
    expect(bar()!.getAttribute("aria-valuenow")).toBe("50");
  });
});
