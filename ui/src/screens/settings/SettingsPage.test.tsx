import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api";
import { TextProvider } from "../../i18n";
import { plugins } from "../../native";
import type { AppState } from "../../state";
import { makeProfile, makeState } from "../../test/fixtures";
import { SettingsPage } from "./SettingsPage";

function show(state: AppState, setState = vi.fn()) {
  const view = (current: AppState) => (
    <TextProvider language={current.settings.language}>
      <SettingsPage state={current} setState={setState} />
    </TextProvider>
  );
  const { rerender } = render(view(state));
  return { setState, rerender: (next: AppState) => rerender(view(next)) };
}

const en = (overrides: Parameters<typeof makeState>[0] = {}) =>
  makeState({ ...overrides, settings: { language: "en", ...overrides.settings } });
const flush = () => act(async () => {});
const alertText = () => screen.queryByRole("alert")?.textContent ?? null;
const switchOf = (name: string) => screen.getByRole("switch", { name });
const radioOf = (group: string, name: string) =>
  within(screen.getByRole("radiogroup", { name: group })).getByRole("radio", { name });

beforeEach(() => {
  vi.spyOn(plugins, "appVersion").mockResolvedValue("0.3.1");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("settings: general controls", () => {
  type Method = keyof typeof api;
  const commands = api as unknown as Record<Method, (...args: unknown[]) => Promise<AppState>>;
  it.each<[string, () => HTMLElement, Method, unknown[]]>([
    ["language English", () => radioOf("Language", "English"), "setLanguage", ["en"]],
    ["theme dark", () => radioOf("Theme", "Dark"), "setTheme", ["dark"]],
    ["theme system", () => radioOf("Theme", "System"), "setTheme", ["system"]],
    ["start with the computer", () => switchOf("Start with the computer"), "setLaunchAtStartup", [true]],
    ["notifications off", () => switchOf("Notifications"), "setNotifications", [false]],
    ["companion off, keeping its timing", () => switchOf("Dino on the desktop"), "setCompanion", [false, "always"]],
    ["companion timing", () => radioOf("When to show it", "While the app is in the background"), "setCompanion", [true, "background"]],
    ["strict mode on", () => switchOf("Strict mode"), "setStrictMode", [true]],
    ["extra protection on", () => switchOf("Extra protection"), "setHostsMode", [true]],
    ["welcome again", () => screen.getByRole("button", { name: "Show the welcome screen again" }), "setOnboarded", [false]],
  ])("%s sends its command and hands the answer to the root", async (_, control, method, args) => {
    const answer = en({ settings: { theme: "dark" } });
    const spy = vi.spyOn(commands, method).mockResolvedValue(answer);
    const { setState } = show(en({ settings: { companionWhen: "always" } }));
    fireEvent.click(control());
    await flush();
    expect(spy).toHaveBeenCalledExactlyOnceWith(...args);
    expect(setState).toHaveBeenCalledExactlyOnceWith(answer);
  });

  it("shows the stored values and the hosts line while a block is in place", () => {
    show(en({ settings: { theme: "light", strictMode: true, hostsMode: true, launchAtStartup: true }, hostsActive: true }));
    expect(radioOf("Theme", "Light").getAttribute("aria-checked")).toBe("true");
    expect(radioOf("Language", "English").getAttribute("aria-checked")).toBe("true");
    for (const name of ["Strict mode", "Extra protection", "Start with the computer", "Notifications", "Dino on the desktop"])
      expect(switchOf(name).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByText("A block is in the hosts file right now.").className).toBe("small ok-text");
  });

  const linux = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15";
  const windows =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0";
  it.each([
    [
      "Linux",
      "en",
      linux,
      "Extra protection",
      "During a session, blocked sites are also written to /etc/hosts, so they stay unreachable even if the browser extension is off. The system's authentication prompt asks for administrator approval at the start and end of a session.",
    ],
    [
      "Linux",
      "tr",
      linux,
      "Ek koruma",
      "Oturum sırasında engelli siteleri /etc/hosts dosyasına da yazar; tarayıcı eklentisi kapalı olsa bile siteler açılmaz. Oturum başında ve sonunda sistemin kimlik doğrulama penceresi yönetici onayı sorar.",
    ],
    [
      "Windows",
      "en",
      windows,
      "Extra protection",
      "During a session, blocked sites are also written to the Windows hosts file, so they stay unreachable even if the browser extension is off. Windows asks for administrator approval at the start and end of a session.",
    ],
    [
      "Windows",
      "tr",
      windows,
      "Ek koruma",
      "Oturum sırasında engelli siteleri Windows'un hosts dosyasına da yazar; tarayıcı eklentisi kapalı olsa bile siteler açılmaz. Oturum başında ve sonunda Windows yönetici onayı sorar.",
    ],
  ])("on %s in %s, describes the extra protection with that system's hosts file and approval", (_, language, userAgent, title, text) => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue(userAgent);
    show(makeState({ settings: { language } }));
    expect(switchOf(title).closest(".setting")!.querySelector(".small.muted")!.textContent).toBe(text);
  });

  it("turning the companion off hides its timing row; on again sends the stored timing", async () => {
    const on = vi.spyOn(api, "setCompanion").mockResolvedValue(en());
    const { rerender } = show(en({ settings: { companionEnabled: true } }));
    expect(screen.queryByRole("radiogroup", { name: "When to show it" })).not.toBeNull();
    rerender(en({ settings: { companionEnabled: false, companionWhen: "always" } }));
    expect(screen.queryByRole("radiogroup", { name: "When to show it" })).toBeNull();
    fireEvent.click(switchOf("Dino on the desktop"));
    await flush();
    expect(on).toHaveBeenCalledWith(true, "always");
  });

  it("shows a refusal verbatim at the end of the page, keeps the old value, and clears it at the next command", async () => {
    const refusal = "Strict mode can't be turned off during a session";
    vi.spyOn(api, "setStrictMode").mockRejectedValue(refusal);
    const hosts = vi.spyOn(api, "setHostsMode").mockReturnValue(new Promise(() => {}));
    const { setState } = show(en({ settings: { strictMode: true } }));
    fireEvent.click(switchOf("Strict mode"));
    await flush();
    expect(alertText()).toBe(refusal);
    expect(switchOf("Strict mode").getAttribute("aria-checked")).toBe("true");
    expect(setState).not.toHaveBeenCalled();
    const page = document.querySelector("section.page")!;
    expect(page.lastElementChild!.lastElementChild!.textContent).toBe(refusal);

    fireEvent.click(switchOf("Extra protection"));
    await flush();
    expect(hosts).toHaveBeenCalled();
    expect(alertText()).toBeNull();
  });

  it("relabels in English once the returned state says so, the language names staying as they are", () => {
    const { rerender } = show(makeState());
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Ayarlar");
    const names = () => within(screen.getByRole("radiogroup", { name: /Dil|Language/ })).getAllByRole("radio").map((r) => r.textContent);
    expect(names()).toEqual(["Türkçe", "English"]);
    rerender(en());
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Settings");
    expect(names()).toEqual(["Türkçe", "English"]);
  });
});

describe("settings: version and manual update check", () => {
  it("reads the version, then checking, then what the check found; the update is not offered", async () => {
    let answer: (value: unknown) => void = () => {};
    const check = vi.spyOn(plugins, "updaterCheck").mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    show(en());
    await flush();
    expect(screen.getByText("Version 0.3.1")).not.toBeNull();
    const button = screen.getByRole("button", { name: "Check for updates" }) as HTMLButtonElement;
    fireEvent.click(button);
    expect(button.disabled).toBe(true);
    expect(screen.getByText("Checking")).not.toBeNull();
    await act(async () => answer({ version: "0.4.0", currentVersion: "0.3.1" }));
    expect(await screen.findByText("New version available: 0.4.0")).not.toBeNull();
    expect(button.disabled).toBe(false);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(check).toHaveBeenCalledTimes(1);
  });

  it.each<[string, () => Promise<unknown>, string]>([
    ["nothing new", () => Promise.resolve(null), "The app is up to date."],
    ["a failed check", () => Promise.reject("the updater's check and install are not built yet"), "Couldn't check. Check your internet connection."],
  ])("%s reads as such", async (_, answer, line) => {
    vi.spyOn(plugins, "updaterCheck").mockImplementation(answer);
    show(en());
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    expect(await screen.findByText(line)).not.toBeNull();
  });

  it("checks also while the window says it is offline", async () => {
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    const check = vi.spyOn(plugins, "updaterCheck").mockRejectedValue("offline");
    show(en());
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    await flush();
    expect(check).toHaveBeenCalledTimes(1);
  });

  it("leaves the version empty when it can't be read", async () => {
    vi.mocked(plugins.appVersion).mockRejectedValue("no version");
    show(en());
    await flush();
    expect(document.querySelector(".setting:last-child .setting-title")!.textContent).toBe("Version ");
  });
});

describe("settings: profiles", () => {
  const profiles = [makeProfile(), makeProfile({ id: "p2", name: "Ders" }), makeProfile({ id: "p3", name: "Oyun" })];
  const rowOf = (name: string) => within(screen.getByRole("list")).getByText(name).closest("li")!;

  it("lists the profiles in order; only the others can be made active or deleted", async () => {
    const activate = vi.spyOn(api, "setActiveProfile").mockResolvedValue(en());
    const remove = vi.spyOn(api, "deleteProfile").mockResolvedValue(en());
    show(en({ settings: { profiles, activeProfile: "default" } }));
    const rows = [...document.querySelectorAll("ul.list > li")];
    expect(rows.map((row) => row.firstElementChild!.firstElementChild!.textContent)).toEqual(["General", "Ders", "Oyun"]);
    expect(within(rowOf("General")).getByText("Active").className).toBe("badge");
    expect(within(rowOf("General")).queryAllByRole("button")).toHaveLength(0);
    expect(within(rowOf("Ders")).queryByText("Active")).toBeNull();

    fireEvent.click(within(rowOf("Ders")).getByRole("button", { name: "Make active" }));
    fireEvent.click(within(rowOf("Oyun")).getByRole("button", { name: "Delete" }));
    await flush();
    expect(activate).toHaveBeenCalledExactlyOnceWith("p2");
    expect(remove).toHaveBeenCalledExactlyOnceWith("p3");
  });

  it.each([
    ["the stored id", "p2", "Ders"],
    ["the first profile when the stored id names none", "gone", "General"],
  ])("marks as active %s, as the other screens do", (_, activeProfile, active) => {
    show(en({ settings: { profiles, activeProfile } }));
    for (const name of ["General", "Ders", "Oyun"]) {
      const row = rowOf(name);
      expect([name, within(row).queryByText("Active") !== null, within(row).queryAllByRole("button").length]).toEqual(
        name === active ? [name, true, 0] : [name, false, 2],
      );
    }
  });

  it("a renamed built-in profile reads its stored name", () => {
    show(en({ settings: { profiles: [makeProfile({ name: "İş" })] } }));
    expect(rowOf("İş")).not.toBeNull();
  });

  it("sends the name as typed, empties the field at once and shows a refusal", async () => {
    let refuse: (reason: unknown) => void = () => {};
    const create = vi.spyOn(api, "createProfile").mockImplementation(() => new Promise((_, reject) => (refuse = reject)));
    show(en());
    const field = screen.getByLabelText("New profile name") as HTMLInputElement;
    expect(field.placeholder).toBe("New profile name");
    fireEvent.input(field, { target: { value: "   " } });
    fireEvent.click(screen.getByRole("button", { name: "Add profile" }));
    expect(create).toHaveBeenCalledExactlyOnceWith("   ");
    expect(field.value).toBe("");
    await act(async () => refuse("Profile name can't be empty"));
    expect(alertText()).toBe("Profile name can't be empty");
  });

  it("a profile change refused during a session shows the refusal and keeps the active profile", async () => {
    vi.spyOn(api, "setActiveProfile").mockRejectedValue("The profile can't be changed during a session");
    show(en({ settings: { profiles, activeProfile: "default" } }));
    fireEvent.click(within(rowOf("Ders")).getByRole("button", { name: "Make active" }));
    await flush();
    expect(alertText()).toBe("The profile can't be changed during a session");
    expect(within(rowOf("General")).getByText("Active")).not.toBeNull();
  });
});
