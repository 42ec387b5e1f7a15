// Loads the extension's scripts into a bare script context, as a browser
// would, with in-memory stand-ins for the browser's interfaces.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const SHARED = path.join(__dirname, '..', 'shared');
const EXTENSION_URL = 'chrome-extension://vornelixtest/';

function loadScript(name, globals = {}) {
  const context = vm.createContext({ URL, URLSearchParams, console, ...globals });
  const file = path.join(SHARED, name);
  vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: file });
  return context;
}

// Lets every pending promise chain and fake callback run.
async function settle(rounds = 20) {
  for (let i = 0; i < rounds; i++) await new Promise((r) => setImmediate(r));
}

function event() {
  const listeners = [];
  return {
    listeners,
    addListener: (fn) => listeners.push(fn),
    fire: (...args) => listeners.forEach((fn) => fn(...args)),
  };
}

// The program as seen from the extension: per port, what the pairing
// request gets and whether the WebSocket opens.
//   ports: { 47823: { status: 200, body: 'tok\n', ws: 'open' | 'refuse' } }
// A port that is not listed refuses the connection (fetch rejects).
class FakeNet {
  constructor(ports = {}) {
    this.ports = ports;
    this.fetches = [];
    this.sockets = [];
    const net = this;
    this.fetch = async (url, init) => {
      net.fetches.push({ url, init });
      await null;
      const port = Number(new URL(url).port);
      const p = net.ports[port];
      if (!p) throw new TypeError('Failed to fetch');
      return {
        ok: p.status >= 200 && p.status <= 299,
        status: p.status,
        text: async () => p.body,
      };
    };
    this.WebSocket = class {
      constructor(url) {
        this.url = url;
        this.readyState = 0;
        this.sent = [];
        this.listeners = {};
        net.sockets.push(this);
        const port = Number(new URL(url).port);
        const p = net.ports[port];
        setImmediate(() => (p && p.ws === 'open' ? this.open() : this.close()));
      }
      addEventListener(type, fn) {
        (this.listeners[type] = this.listeners[type] || []).push(fn);
      }
      dispatch(type, ev = {}) {
        (this.listeners[type] || []).forEach((fn) => fn(ev));
      }
      open() {
        this.readyState = 1;
        this.dispatch('open');
      }
      close() {
        if (this.readyState === 3) return;
        this.readyState = 3;
        this.dispatch('close');
      }
      receive(data) {
        this.dispatch('message', { data: typeof data === 'string' ? data : JSON.stringify(data) });
      }
      send(text) {
        this.sent.push(JSON.parse(text));
      }
    };
  }
  get openSockets() {
    return this.sockets.filter((s) => s.readyState === 1);
  }
}

// Windows and tabs of a browser; `tabs` is a list of { id, windowId, url }.
function fakeBrowser({ tabs = [], stored = undefined, i18n = {}, uiLanguage = 'en' } = {}) {
  const storage = stored === undefined ? {} : { state: stored };
  const calls = { removed: [], updated: [], alarms: [], storageSets: [] };
  const tabList = tabs.map((t) => ({ ...t }));
  const find = (id) => tabList.find((t) => t.id === id);
  const api = {
    runtime: {
      id: 'vornelixtest',
      getURL: (p) => EXTENSION_URL + p,
      onStartup: event(),
      onInstalled: event(),
    },
    storage: {
      local: {
        get: async (key) => (key in storage ? { [key]: structuredClone(storage[key]) } : {}),
        set: async (items) => {
          calls.storageSets.push(structuredClone(items));
          Object.assign(storage, structuredClone(items));
        },
      },
    },
    alarms: {
      create: (name, info) => calls.alarms.push({ name, info }),
      onAlarm: event(),
    },
    tabs: {
      get: async (id) => {
        await null;
        const t = find(id);
        if (!t) throw new Error(`No tab with id: ${id}.`);
        return { ...t };
      },
      query: async (q) => {
        await null;
        return tabList.filter((t) => q.windowId === undefined || t.windowId === q.windowId).map((t) => ({ ...t }));
      },
      remove: async (id) => {
        await null;
        const i = tabList.findIndex((t) => t.id === id);
        if (i < 0) throw new Error(`No tab with id: ${id}.`);
        tabList.splice(i, 1);
        calls.removed.push(id);
      },
      update: async (id, props) => {
        await null;
        const t = find(id);
        if (!t) throw new Error(`No tab with id: ${id}.`);
        t.url = props.url;
        calls.updated.push({ id, url: props.url });
        return { ...t };
      },
      onUpdated: event(),
      onRemoved: event(),
    },
    webNavigation: { onBeforeNavigate: event() },
    i18n: {
      getMessage: (key, subs) => {
        const m = i18n[key];
        if (m === undefined) return '';
        return m.replace('$SITE$', subs ? subs[0] : '');
      },
      getUILanguage: () => uiLanguage,
    },
  };
  return { api, calls, storage, tabs: tabList };
}

// Timers the test fires by hand.
function fakeTimers() {
  const timers = new Map();
  let next = 1;
  return {
    timers,
    setInterval: (fn, ms) => {
      timers.set(next, { fn, ms });
      return next++;
    },
    clearInterval: (id) => timers.delete(id),
    fireAll: () => [...timers.values()].forEach((t) => t.fn()),
  };
}

// Starts background.js as the browser would.
function startBackground({ net = new FakeNet(), browser = fakeBrowser(), navigator } = {}) {
  const timers = fakeTimers();
  const ctx = loadScript('background.js', {
    chrome: browser.api,
    fetch: net.fetch,
    WebSocket: net.WebSocket,
    navigator: navigator || { userAgent: 'Mozilla/5.0 Chrome/140', userAgentData: { brands: [] } },
    setInterval: timers.setInterval,
    clearInterval: timers.clearInterval,
  });
  return { ctx, net, browser, timers };
}

module.exports = { loadScript, settle, event, FakeNet, fakeBrowser, fakeTimers, startBackground, EXTENSION_URL, SHARED };
