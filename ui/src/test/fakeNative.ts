// A stand-in for the native side's script interface (`window.__VX__`): it
// answers commands from a held AppState, records every call, emits events
// on demand and can refuse a command with a given text. The installer is
// self-contained (no imports, no outer names), so the browser tests inject
// its source text as an init script.
import type { AccountStatus, AppState } from "../state";

export interface FakeNativeConfig {
  state: AppState;
  account?: AccountStatus;
  /** command name -> the error text it rejects with */
  reject?: Record<string, string>;
  /** command name -> a fixed answer */
  answers?: Record<string, unknown>;
}

export interface FakeCall {
  name: string;
  args: Record<string, unknown>;
}

export interface HeldCall extends FakeCall {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
}

export interface FakeNative {
  calls: FakeCall[];
  state: AppState;
  /** Calls of one command, in order. */
  callsOf(name: string): FakeCall[];
  emit(event: string, payload: unknown): void;
  listenerCount(event?: string): number;
  /** From now on `name` rejects with `text` (replacing a fixed answer). */
  rejectWith(name: string, text: string): void;
  /** From now on `name` answers `value` (replacing a refusal). */
  answerWith(name: string, value: unknown): void;
  /** From now on calls of `name` wait in `held` until the test settles them. */
  hold(name: string): void;
  held: HeldCall[];
  setState(state: AppState): void;
}

export function installFakeNative(target: Window, config: FakeNativeConfig): FakeNative {
  const listeners = new Map<number, { event: string; handler: (payload: unknown) => void }>();
  const rejections = new Map<string, string>(Object.entries(config.reject ?? {}));
  const answers = new Map<string, unknown>(Object.entries(config.answers ?? {}));
  const holding = new Set<string>();
  let nextListener = 1;
  let account: AccountStatus = config.account ?? {
    enabled: true,
    email: null,
    name: null,
    online: true,
    synced: null,
  };

  const copy = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

  // Commands that store one setting and answer with the new state.
  const settingOf: Record<string, [string, string]> = {
    set_onboarded: ["onboarded", "done"],
    set_language: ["language", "language"],
    set_theme: ["theme", "theme"],
    set_strict_mode: ["strictMode", "enabled"],
    set_notifications: ["notifications", "enabled"],
    set_launch_at_startup: ["launchAtStartup", "enabled"],
    set_hosts_mode: ["hostsMode", "enabled"],
    set_dino_name: ["dinoName", "name"],
  };
  const nullAnswers = new Set([
    "show_main_window",
    "prepare_update",
    "cancel_emergency_exit",
    "open_extension_folder",
    "open_browser_extensions",
    "plugin:opener|open_url",
    "plugin:event|unlisten",
  ]);

  function answer(name: string, args: Record<string, unknown>): unknown {
    if (answers.has(name)) return copy(answers.get(name));
    const setting = settingOf[name];
    if (setting) {
      (fake.state.settings as unknown as Record<string, unknown>)[setting[0]] = args[setting[1]];
      return copy(fake.state);
    }
    if (nullAnswers.has(name)) return null;
    switch (name) {
      case "account_status":
      case "account_sign_out":
        if (name === "account_sign_out") account = { ...account, email: null, name: null };
        return copy(account);
      case "get_pet_state":
        return copy({ dino: fake.state.dino, session: fake.state.session, pet: fake.state.pet, dinoName: fake.state.settings.dinoName });
      case "get_browsers":
        return { defaultProgId: "", defaultName: "", installed: [] };
      case "get_stats":
        return { todayFocusMs: 0, weekFocusMs: 0, totalFocusMs: 0, sessionsTotal: 0, blocksToday: 0, blocksTotal: 0, days: [], topBlocked: [] };
      case "list_running_apps":
      case "list_installed_apps":
        return [];
      case "get_app_icons":
        return {};
      case "plugin:app|version":
        return "0.0.0";
      default:
        return copy(fake.state);
    }
  }

  function invoke(name: string, args?: Record<string, unknown>): Promise<unknown> {
    const call = { name, args: args ?? {} };
    fake.calls.push(call);
    if (holding.has(name))
      return new Promise((resolve, reject) => fake.held.push({ ...call, resolve, reject }));
    const refusal = rejections.get(name);
    if (refusal !== undefined) return Promise.reject(refusal);
    return Promise.resolve(answer(name, call.args));
  }

  const fake: FakeNative = {
    calls: [],
    held: [],
    state: copy(config.state),
    callsOf: (name) => fake.calls.filter((call) => call.name === name),
    emit(event, payload) {
      for (const entry of [...listeners.values()]) if (entry.event === event) entry.handler(copy(payload));
    },
    listenerCount: (event) => [...listeners.values()].filter((entry) => event === undefined || entry.event === event).length,
    rejectWith(name, text) {
      answers.delete(name);
      rejections.set(name, text);
    },
    answerWith(name, value) {
      rejections.delete(name);
      answers.set(name, value);
    },
    hold: (name) => void holding.add(name),
    setState(state) {
      fake.state = copy(state);
    },
  };

  const bridge = {
    invoke,
    listen(event: string, handler: (payload: unknown) => void): Promise<number> {
      return invoke("plugin:event|listen", { event }).then(() => {
        const id = nextListener++;
        listeners.set(id, { event, handler });
        return id;
      });
    },
    unlisten(id: number): Promise<void> {
      listeners.delete(id);
      return invoke("plugin:event|unlisten", { id }).then(() => undefined);
    },
  };
  const host = target as unknown as Record<string, unknown>;
  host.__VX__ = bridge;
  host.__vxFake = fake;
  return fake;
}

export function uninstallFakeNative(target: Window): void {
  const host = target as unknown as Record<string, unknown>;
  delete host.__VX__;
  delete host.__vxFake;
}
