import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api";
import { TextProvider } from "../../i18n";
import type { AppState, BrowserList } from "../../state";
import { ExtensionInstallGuide } from "./ExtensionInstallGuide";

const state = {
  bridge: { port: 47821, connections: [], extensionDir: "/data/extension", firefoxExtensionDir: "/data/extension-firefox" },
} as unknown as AppState;

const browsers = (defaultName: string): BrowserList => ({
  defaultProgId: "",
  defaultName,
  installed: [
    { name: "Firefox", path: "/usr/bin/firefox" },
    { name: "Chromium", path: "/usr/bin/chromium" },
  ],
});

const show = () =>
  render(
    <TextProvider language="en">
      <ExtensionInstallGuide state={state} />
    </TextProvider>,
  );
const settle = () => act(async () => {});

describe("extension install guide", () => {
  const writeText = vi.fn((_: string) => Promise.resolve());
  beforeEach(() => {
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    vi.useRealTimers();
    writeText.mockReset();
  });

  it.each([
    ["Firefox", "about:debugging#/runtime/this-firefox", "/data/extension-firefox"],
    ["Google Chrome", "chrome://extensions", "/data/extension"],
    ["", "chrome://extensions", "/data/extension"],
  ])("a default browser named %j opens on the steps for %s", async (name, address, folder) => {
    vi.spyOn(api, "getBrowsers").mockResolvedValue(browsers(name));
    const { container } = show();
    await settle();
    expect([...container.querySelectorAll("code")].map((c) => c.textContent)).toEqual([address, folder]);
    expect(screen.getByText("Browsers on this computer: Firefox, Chromium")).toBeTruthy();
  });

  it("takes the user's choice over the default and shows no browser line when the list fails", async () => {
    vi.spyOn(api, "getBrowsers").mockRejectedValue("no registry");
    const { container } = show();
    await settle();
    expect(container.querySelector("code")?.textContent).toBe("chrome://extensions");
    expect(container.textContent).not.toContain("Browsers on this computer");
    fireEvent.click(screen.getByRole("radio", { name: "Firefox" }));
    expect(container.querySelector("code")?.textContent).toBe("about:debugging#/runtime/this-firefox");
    expect(screen.getByRole("radio", { name: "Firefox" }).getAttribute("aria-checked")).toBe("true");
  });

  it("ends a later copy's confirmation with the first copy's timer", async () => {
    vi.useFakeTimers();
    vi.spyOn(api, "getBrowsers").mockResolvedValue(browsers("Chromium"));
    show();
    await settle();
    fireEvent.click(screen.getByText("Copy address"));
    await settle();
    expect(writeText).toHaveBeenLastCalledWith("chrome://extensions");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1_000);
    });
    fireEvent.click(screen.getByText("Copy path"));
    await settle();
    expect(writeText).toHaveBeenLastCalledWith("/data/extension");
    expect(screen.getAllByText("Copied")).toHaveLength(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1_500);
    });
    expect(screen.queryByText("Copied")).toBeNull();
  });

  it("tells the user to copy by hand when the clipboard refuses", async () => {
    vi.spyOn(api, "getBrowsers").mockResolvedValue(browsers("Chromium"));
    writeText.mockRejectedValueOnce(new DOMException("denied", "NotAllowedError"));
    show();
    await settle();
    fireEvent.click(screen.getByText("Copy address"));
    await settle();
    expect(screen.getByText("Couldn't copy. Select the text and copy it manually.")).toBeTruthy();
    expect(screen.getByText("chrome://extensions")).toBeTruthy();
  });
});
