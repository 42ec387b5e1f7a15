// The records the native commands answer with, as the page reads them.

export type Language = "tr" | "en";
export type Theme = "system" | "light" | "dark";
export type CompanionWhen = "always" | "background";

export interface CustomApp {
  id: string;
  name: string;
  exe: string;
  pathContains: string | null;
  path: string | null;
}

export interface Profile {
  id: string;
  name: string;
  enabledAppPresets: string[];
  customApps: CustomApp[];
  enabledSitePresets: string[];
  customSites: string[];
}

export interface Schedule {
  id: string;
  name: string;
  /** 0 = Monday .. 6 = Sunday */
  days: number[];
  /** "HH:MM", local time; an end at or before the start runs past midnight */
  start: string;
  end: string;
  profileId: string;
  enabled: boolean;
}

export interface Settings {
  profiles: Profile[];
  activeProfile: string;
  launchAtStartup: boolean;
  strictMode: boolean;
  notifications: boolean;
  // Kept as plain text: the page writes what the native side stored, verbatim.
  language: string;
  theme: string;
  bridgeToken: string;
  schedules: Schedule[];
  onboarded: boolean;
  dinoName: string;
  dinoSeenLevel: number;
  companionEnabled: boolean;
  companionWhen: string;
  hostsMode: boolean;
}

export interface ProcSpec {
  exe: string;
  pathContains: string | null;
}

export interface AppPreset {
  id: string;
  name: string;
  processes: ProcSpec[];
}

export interface SitePreset {
  id: string;
  name: string;
  domains: string[];
}

export type SessionKind = "quick" | "pomodoro" | "scheduled";
export type SessionPhase = "focus" | "break";

export interface SessionInfo {
  running: boolean;
  // Empty texts while idle.
  kind: SessionKind | "";
  phase: SessionPhase | "";
  startedAtMs: number;
  phaseStartedMs: number;
  endsAtMs: number;
  focusAccumMs: number;
  focusMin: number;
  breakMin: number;
  cycle: number;
  label: string;
}

export interface BridgeClientView {
  browser: string;
  lastSeenMs: number;
}

export interface BridgeView {
  port: number;
  connections: BridgeClientView[];
  extensionDir: string;
  firefoxExtensionDir: string;
}

export type DinoMood = "happy" | "sleepy" | "sad" | "focused" | "relaxed";

export interface DinoView {
  stage: "egg" | "hatchling";
  stageIndex: number;
  level: number;
  maxLevel: number;
  totalFocusMin: number;
  progress: number;
  nextLevelMin: number | null;
  mood: DinoMood;
  name: string;
  daysAway: number;
}

export type WardrobeSlot = "head" | "face" | "neck" | "body" | "back";
export type DinoColor = "red" | "green" | "blue" | "teal" | "pink" | "yellow" | "orange" | "purple";

export interface WardrobeItemView {
  id: string;
  slot: WardrobeSlot;
  level: number;
  unlocked: boolean;
  equipped: boolean;
}

export interface PetView {
  color: string;
  equipped: Partial<Record<WardrobeSlot, string>>;
  items: WardrobeItemView[];
}

export interface GraceView {
  names: string[];
  untilMs: number;
}

export interface AppState {
  appPresets: AppPreset[];
  sitePresets: SitePreset[];
  settings: Settings;
  session: SessionInfo;
  bridge: BridgeView;
  dino: DinoView;
  pet: PetView;
  grace: GraceView | null;
  hostsActive: boolean;
}

export interface PetStateView {
  dino: DinoView;
  session: SessionInfo;
  pet: PetView;
  dinoName: string;
}

export interface EmergencyExitPrompt {
  phrase: string;
  readyAtMs: number;
}

export interface DayStat {
  /** local date, YYYY-MM-DD */
  date: string;
  focusMs: number;
  blocks: number;
}

export interface TopBlockedEntry {
  name: string;
  kind: "site" | "app";
  count: number;
}

export interface StatsView {
  todayFocusMs: number;
  weekFocusMs: number;
  totalFocusMs: number;
  sessionsTotal: number;
  blocksToday: number;
  blocksTotal: number;
  days: DayStat[];
  topBlocked: TopBlockedEntry[];
}

export interface BrowserEntry {
  name: string;
  path: string;
}

export interface BrowserList {
  defaultProgId: string;
  defaultName: string;
  installed: BrowserEntry[];
}

export interface AccountStatus {
  enabled: boolean;
  email: string | null;
  name: string | null;
  online: boolean;
  synced: boolean | null;
}

export interface AppEntry {
  name: string;
  exe: string;
  path: string;
}

export interface BlockedEventPayload {
  name: string;
  kind: "app" | "site";
  rule_id?: string;
  ruleId?: string;
}

export interface DinoEventPayload {
  kind: "celebrate" | "hatched" | "levelup";
  level?: number;
}

/** The setter screens receive: the answer of a command replaces the whole state. */
export type SetState = (state: AppState) => void;
