// Builders of the records the native side answers with, for the page's tests.
// Each gives a complete, plausible record; overrides replace what a test
// cares about (objects merge deeply, arrays and other values are replaced).
import type { AccountStatus, AppState, Profile, SessionInfo } from "../state";

export type DeepPartial<T> = T extends readonly unknown[]
  ? T
  : T extends object
    ? { [K in keyof T]?: DeepPartial<T[K]> }
    : T;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function merge<T>(base: T, overrides: DeepPartial<T> | undefined): T {
  if (overrides === undefined) return base;
  if (!isRecord(base) || !isRecord(overrides)) return overrides as T;
  const out: Record<string, unknown> = { ...base };
  for (const [key, value] of Object.entries(overrides)) {
    if (value === undefined) continue;
    out[key] = isRecord(out[key]) && isRecord(value) ? merge(out[key], value) : value;
  }
  return out as T;
}

export function makeProfile(overrides?: DeepPartial<Profile>): Profile {
  return merge<Profile>(
    { id: "default", name: "Genel", enabledAppPresets: [], customApps: [], enabledSitePresets: [], customSites: [] },
    overrides,
  );
}

export function idleSession(): SessionInfo {
  return {
    running: false,
    kind: "",
    phase: "",
    startedAtMs: 0,
    phaseStartedMs: 0,
    endsAtMs: 0,
    focusAccumMs: 0,
    focusMin: 0,
    breakMin: 0,
    cycle: 0,
    label: "",
  };
}

/** A running session started `now`, `focusMin` minutes long. */
export function runningSession(now: number, overrides?: DeepPartial<SessionInfo>): SessionInfo {
  return merge<SessionInfo>(
    {
      running: true,
      kind: "quick",
      phase: "focus",
      startedAtMs: now,
      phaseStartedMs: now,
      endsAtMs: now + 25 * 60_000,
      focusAccumMs: 0,
      focusMin: 25,
      breakMin: 5,
      cycle: 1,
      label: "",
    },
    overrides,
  );
}

const itemIds: [string, string][] = [
  ["glasses_round", "face"], ["glasses_square", "face"], ["sunglasses", "face"], ["cap_basic", "head"],
  ["beanie", "head"], ["headphones", "head"], ["grad_cap", "head"], ["bowtie", "neck"], ["scarf", "neck"],
  ["tee_green", "body"], ["sweater", "body"], ["hoodie", "body"], ["backpack", "back"], ["party_hat", "head"],
  ["witch_hat", "head"], ["crown", "head"], ["star_glasses", "face"], ["mustache", "face"], ["tie", "neck"],
  ["medal", "neck"], ["striped_tee", "body"], ["cape", "back"], ["wings", "back"],
];

/** A state as `get_state` gives it for a new, onboarded user with an unhatched egg. */
export function makeState(overrides?: DeepPartial<AppState>): AppState {
  const base: AppState = {
    appPresets: [
      { id: "steam", name: "Steam", processes: [{ exe: "steam.exe", pathContains: null }] },
      { id: "discord", name: "Discord", processes: [{ exe: "discord.exe", pathContains: null }] },
    ],
    sitePresets: [
      { id: "youtube", name: "YouTube", domains: ["youtube.com", "youtu.be"] },
      { id: "social", name: "Sosyal medya", domains: ["instagram.com", "x.com"] },
    ],
    settings: {
      profiles: [makeProfile()],
      activeProfile: "default",
      launchAtStartup: false,
      strictMode: false,
      notifications: true,
      language: "tr",
      theme: "system",
      bridgeToken: "0123456789abcdef0123456789abcdef",
      schedules: [],
      onboarded: true,
      dinoName: "Dino",
      dinoSeenLevel: 0,
      companionEnabled: true,
      companionWhen: "background",
      hostsMode: false,
    },
    session: idleSession(),
    bridge: {
      port: 47615,
      connections: [],
      extensionDir: "/home/user/.local/share/vornelix/extension/chromium",
      firefoxExtensionDir: "/home/user/.local/share/vornelix/extension/firefox",
    },
    dino: {
      stage: "egg",
      stageIndex: 0,
      level: 0,
      maxLevel: 12,
      totalFocusMin: 0,
      progress: 0,
      nextLevelMin: 25,
      mood: "happy",
      name: "Dino",
      daysAway: 0,
    },
    pet: {
      color: "blue",
      equipped: {},
      items: itemIds.map(([id, slot]) => ({
        id,
        slot: slot as AppState["pet"]["items"][number]["slot"],
        level: 1,
        unlocked: false,
        equipped: false,
      })),
    },
    grace: null,
    hostsActive: false,
  };
  return merge<AppState>(base, overrides);
}

export function makeAccountStatus(overrides?: Partial<AccountStatus>): AccountStatus {
  return { enabled: true, email: null, name: null, online: true, synced: null, ...overrides };
}
