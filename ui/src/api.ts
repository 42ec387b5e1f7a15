// Every command of the native side, one wrapper each. A wrapper returns the
// invoke promise unchanged: it resolves with the command's result and
// rejects with the command's error text, which callers show as it comes.

import { invoke } from "./native";

import type {
  AccountStatus,
  AppEntry,
  AppState,
  BrowserList,
  EmergencyExitPrompt,
  PetStateView,
  StatsView,
} from "./state";

export type { AppEntry, AppState } from "./state";

type Args = Record<string, unknown>;
const call = <T>(name: string, args?: Args) => invoke<T>(name, args);

export const api = {
  getState: () => call<AppState>("get_state"),
  startSession: (pomodoro: boolean, focusMin: number, breakMin: number) =>
    call<AppState>("start_session", { pomodoro, focusMin, breakMin }),
  stopSession: () => call<AppState>("stop_session"),
  setOnboarded: (done: boolean) => call<AppState>("set_onboarded", { done }),
  setLanguage: (language: string) => call<AppState>("set_language", { language }),
  setTheme: (theme: string) => call<AppState>("set_theme", { theme }),
  setDinoName: (name: string) => call<AppState>("set_dino_name", { name }),
  ackDinoLevel: (level: number) => call<AppState>("ack_dino_level", { level }),
  equipItem: (id: string) => call<AppState>("equip_item", { id }),
  setDinoColor: (color: string) => call<AppState>("set_dino_color", { color }),
  unequipItem: (slot: string) => call<AppState>("unequip_item", { slot }),
  getPetState: () => call<PetStateView>("get_pet_state"),
  setCompanion: (enabled: boolean, when: string) => call<AppState>("set_companion", { enabled, when }),
  showMainWindow: () => call<null>("show_main_window"),
  prepareUpdate: () => call<null>("prepare_update"),
  accountStatus: () => call<AccountStatus>("account_status"),
  accountSignIn: (email: string, password: string) => call<AccountStatus>("account_sign_in", { email, password }),
  accountSignOut: () => call<AccountStatus>("account_sign_out"),
  setStrictMode: (enabled: boolean) => call<AppState>("set_strict_mode", { enabled }),
  requestEmergencyExit: () => call<EmergencyExitPrompt>("request_emergency_exit"),
  confirmEmergencyExit: (typed: string) => call<AppState>("confirm_emergency_exit", { typed }),
  cancelEmergencyExit: () => call<null>("cancel_emergency_exit"),
  createProfile: (name: string) => call<AppState>("create_profile", { name }),
  renameProfile: (id: string, name: string) => call<AppState>("rename_profile", { id, name }),
  deleteProfile: (id: string) => call<AppState>("delete_profile", { id }),
  setActiveProfile: (id: string) => call<AppState>("set_active_profile", { id }),
  addSchedule: (name: string, days: number[], start: string, end: string, profileId: string) =>
    call<AppState>("add_schedule", { name, days, start, end, profileId }),
  removeSchedule: (id: string) => call<AppState>("remove_schedule", { id }),
  setScheduleEnabled: (id: string, enabled: boolean) => call<AppState>("set_schedule_enabled", { id, enabled }),
  getStats: () => call<StatsView>("get_stats"),
  setLaunchAtStartup: (enabled: boolean) => call<AppState>("set_launch_at_startup", { enabled }),
  setNotifications: (enabled: boolean) => call<AppState>("set_notifications", { enabled }),
  setHostsMode: (enabled: boolean) => call<AppState>("set_hosts_mode", { enabled }),
  setAppPreset: (id: string, enabled: boolean) => call<AppState>("set_app_preset", { id, enabled }),
  addCustomApp: (name: string, exe: string, path: string) => call<AppState>("add_custom_app", { name, exe, path }),
  addCustomAppFromPath: (path: string) => call<AppState>("add_custom_app_from_path", { path }),
  removeCustomApp: (id: string) => call<AppState>("remove_custom_app", { id }),
  setSitePreset: (id: string, enabled: boolean) => call<AppState>("set_site_preset", { id, enabled }),
  addCustomSite: (input: string) => call<AppState>("add_custom_site", { input }),
  removeCustomSite: (domain: string) => call<AppState>("remove_custom_site", { domain }),
  getBrowsers: () => call<BrowserList>("get_browsers"),
  openExtensionFolder: () => call<null>("open_extension_folder"),
  openBrowserExtensions: (browserPath: string) => call<null>("open_browser_extensions", { browserPath }),
  listRunningApps: () => call<AppEntry[]>("list_running_apps"),
  listInstalledApps: () => call<AppEntry[]>("list_installed_apps"),
  getAppIcons: (paths: string[]) => call<Record<string, string>>("get_app_icons", { paths }),
};

/**
 * The text a screen's error line shows for a rejected call: the native side's
 * message exactly as it came (commands reject with finished, localised text).
 */
export function errorText(reason: unknown): string {
  return String(reason);
}

/** As `errorText`, but an error object gives its message rather than "Error: ...". */
export function errorMessageText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}
