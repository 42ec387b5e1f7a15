import { afterEach, describe, expect, it } from "vitest";
import { api, errorMessageText, errorText } from "./api";
import { invoke } from "./native";
import { installFakeNative, uninstallFakeNative } from "./test/fakeNative";
import { makeState } from "./test/fixtures";

afterEach(() => uninstallFakeNative(window));

// Every wrapper with the native command it calls and the argument object it sends.
const table: [keyof typeof api, unknown[], string, Record<string, unknown>][] = [
  ["getState", [], "get_state", {}],
  ["startSession", [true, 25, 5], "start_session", { pomodoro: true, focusMin: 25, breakMin: 5 }],
  ["stopSession", [], "stop_session", {}],
  ["setOnboarded", [true], "set_onboarded", { done: true }],
  ["setLanguage", ["en"], "set_language", { language: "en" }],
  ["setTheme", ["dark"], "set_theme", { theme: "dark" }],
  ["setDinoName", ["Rex"], "set_dino_name", { name: "Rex" }],
  ["ackDinoLevel", [3], "ack_dino_level", { level: 3 }],
  ["equipItem", ["crown"], "equip_item", { id: "crown" }],
  ["setDinoColor", ["red"], "set_dino_color", { color: "red" }],
  ["unequipItem", ["head"], "unequip_item", { slot: "head" }],
  ["getPetState", [], "get_pet_state", {}],
  ["setCompanion", [false, "always"], "set_companion", { enabled: false, when: "always" }],
  ["showMainWindow", [], "show_main_window", {}],
  ["prepareUpdate", [], "prepare_update", {}],
  ["accountStatus", [], "account_status", {}],
  ["accountSignIn", ["a@b.c", "pw"], "account_sign_in", { email: "a@b.c", password: "pw" }],
  ["accountSignOut", [], "account_sign_out", {}],
  ["setStrictMode", [true], "set_strict_mode", { enabled: true }],
  ["requestEmergencyExit", [], "request_emergency_exit", {}],
  ["confirmEmergencyExit", ["typed"], "confirm_emergency_exit", { typed: "typed" }],
  ["cancelEmergencyExit", [], "cancel_emergency_exit", {}],
  ["createProfile", ["Work"], "create_profile", { name: "Work" }],
  ["renameProfile", ["p1", "Home"], "rename_profile", { id: "p1", name: "Home" }],
  ["deleteProfile", ["p1"], "delete_profile", { id: "p1" }],
  ["setActiveProfile", ["p1"], "set_active_profile", { id: "p1" }],
  [
    "addSchedule",
    ["Mornings", [0, 6], "09:00", "12:00", "default"],
    "add_schedule",
    { name: "Mornings", days: [0, 6], start: "09:00", end: "12:00", profileId: "default" },
  ],
  ["removeSchedule", ["s1"], "remove_schedule", { id: "s1" }],
  ["setScheduleEnabled", ["s1", false], "set_schedule_enabled", { id: "s1", enabled: false }],
  ["getStats", [], "get_stats", {}],
  ["setLaunchAtStartup", [true], "set_launch_at_startup", { enabled: true }],
  ["setNotifications", [false], "set_notifications", { enabled: false }],
  ["setHostsMode", [true], "set_hosts_mode", { enabled: true }],
  ["setAppPreset", ["steam", true], "set_app_preset", { id: "steam", enabled: true }],
  ["addCustomApp", ["Game", "game.exe", "C:\\g\\game.exe"], "add_custom_app", { name: "Game", exe: "game.exe", path: "C:\\g\\game.exe" }],
  ["addCustomAppFromPath", ["/opt/game"], "add_custom_app_from_path", { path: "/opt/game" }],
  ["removeCustomApp", ["a1"], "remove_custom_app", { id: "a1" }],
  ["setSitePreset", ["youtube", false], "set_site_preset", { id: "youtube", enabled: false }],
  ["addCustomSite", [" x.com "], "add_custom_site", { input: " x.com " }],
  ["removeCustomSite", ["x.com"], "remove_custom_site", { domain: "x.com" }],
  ["getBrowsers", [], "get_browsers", {}],
  ["openExtensionFolder", [], "open_extension_folder", {}],
  ["openBrowserExtensions", ["/usr/bin/chromium"], "open_browser_extensions", { browserPath: "/usr/bin/chromium" }],
  ["listRunningApps", [], "list_running_apps", {}],
  ["listInstalledApps", [], "list_installed_apps", {}],
  ["getAppIcons", [["/a", "/b"]], "get_app_icons", { paths: ["/a", "/b"] }],
];

describe("api", () => {
  it("has one wrapper for each of the 46 commands", () => {
    expect(Object.keys(api).sort()).toEqual(table.map(([method]) => method).sort());
    expect(new Set(table.map(([, , command]) => command)).size).toBe(46);
  });

  it.each(table)("%s calls its command with exactly the named arguments", async (method, args, command, sent) => {
    const fake = installFakeNative(window, { state: makeState() });
    await (api[method] as (...a: unknown[]) => Promise<unknown>)(...args);
    expect(fake.calls).toEqual([{ name: command, args: sent }]);
  });

  it("hands back the native side's refusal unchanged", async () => {
    installFakeNative(window, { state: makeState(), reject: { set_theme: "Desteklenmeyen tema" } });
    await expect(api.setTheme("blue")).rejects.toBe("Desteklenmeyen tema");
  });

  it("rejects, rather than throws, without the native bridge", async () => {
    expect(() => invoke("get_state").catch(() => {})).not.toThrow();
    await expect(api.getState()).rejects.toBe("native bridge missing");
  });
});

describe("error texts", () => {
  it.each([
    ["Profil bulunamadı", "Profil bulunamadı", "Profil bulunamadı"],
    ["Error: as written", "Error: as written", "Error: as written"],
    [42, "42", "42"],
    [null, "null", "null"],
    [new Error("broken"), "Error: broken", "broken"],
  ])("%o reads %o, or %o where an error object gives its message", (reason, text, message) => {
    expect(errorText(reason)).toBe(text);
    expect(errorMessageText(reason)).toBe(message);
  });
});
