// Vornelix site blocker: pairs with the desktop program on the loopback
// interface, keeps the blocking state it sends, and closes (or replaces)
// every tab that shows a blocked site while a focus phase runs.
// The functions before `startExtension` touch no browser interface, so the
// tests load this file in a bare script context.
'use strict';

var PORTS = Array.from({ length: 10 }, (_, i) => 47821 + i);
var PING_MS = 10000;
var RECONNECT_ALARM = 'reconnect';
var WS_CONNECTING = 0;
var WS_OPEN = 1;
var NAVIGATION = 'navigation';
var ADDRESS = 'address';
var LOADING = 'loading';

function initialState() {
  return { focus: false, domains: [], endsAtMs: 0 };
}

// Reads a state message (or the stored copy of one); missing fields take
// their defaults.
function readState(msg) {
  return {
    focus: Boolean(msg.focus),
    domains: Array.isArray(msg.domains) ? msg.domains : [],
    endsAtMs: typeof msg.endsAtMs === 'number' ? msg.endsAtMs : 0,
  };
}

function blockingOn(state, nowMs) {
  return state.focus && state.domains.length > 0 && nowMs < state.endsAtMs;
}

// The first blocked domain that the URL's host is, or lies under; null for
// anything but http and https.
function matchDomain(url, domains) {
  let parsed;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return null;
  let host = parsed.hostname.toLowerCase();
  if (host.startsWith('www.')) host = host.slice(4);
  const hit = domains.find((d) => host === d || host.endsWith('.' + d));
  return hit === undefined ? null : hit;
}

// The name the program shows for this browser. Chromium-family browsers list
// placeholder brands ("Not A;Brand", "Not/A)Brand") and "Chromium" beside
// their own name.
function browserName(userAgent, brands) {
  if (/firefox\//i.test(userAgent || '')) return 'Firefox';
  const real = (Array.isArray(brands) ? brands : [])
    .map((b) => String((b && b.brand) || ''))
    .filter((name) => !/not[\s\S]?a[\s\S]?brand/i.test(name));
  const own = real.find((name) => !/chromium/i.test(name));
  if (own !== undefined) return own;
  return real.length > 0 ? real[0] : 'Chromium';
}

function startExtension(api) {
  let state = initialState();
  let socket = null;
  let pingTimer = null;
  let connecting = null;
  // Tab id -> the domain it was last blocked for, kept until the tab's
  // address changes to something else. Both listeners see most navigations,
  // and a "loading" update may still carry the address the tab is leaving;
  // neither may block and report the tab a second time.
  const handled = new Map();
  // Tab id -> the address of the navigation being blocked in that tab. The
  // browser's updates about that navigation (and about the one before it)
  // can come late, while the tab is being sent to the blocked page; until
  // the tab starts a navigation of its own or the blocked page has become
  // its address, an update with that address is the blocked navigation
  // catching up, not a new visit.
  const leaving = new Map();
  const ownPrefix = api.runtime.getURL('');

  const stateReady = Promise.resolve()
    .then(() => api.storage.local.get('state'))
    .then((stored) => {
      if (stored && stored.state) state = readState(stored.state);
    })
    .catch(() => {});

  function send(ws, msg) {
    if (ws && ws.readyState === WS_OPEN) ws.send(JSON.stringify(msg));
  }

  async function pair(port) {
    try {
      const res = await fetch(`http://127.0.0.1:${port}/pair`, {
        cache: 'no-store',
        headers: { 'X-Quor-Extension': '1' },
      });
      if (!res.ok) return null;
      return (await res.text()).trim();
    } catch {
      return null;
    }
  }

  // Resolves true once the session is open, false when it closed first.
  function openSession(port, token) {
    return new Promise((resolve) => {
      let ws;
      try {
        ws = new WebSocket(`ws://127.0.0.1:${port}/ws?token=${encodeURIComponent(token)}`);
      } catch {
        resolve(false);
        return;
      }
      socket = ws;
      ws.addEventListener('open', () => {
        const nav = globalThis.navigator || {};
        send(ws, {
          type: 'hello',
          browser: browserName(nav.userAgent, nav.userAgentData && nav.userAgentData.brands),
        });
        clearInterval(pingTimer);
        pingTimer = setInterval(() => send(ws, { type: 'ping' }), PING_MS);
        resolve(true);
      });
      ws.addEventListener('message', (ev) => {
        if (typeof ev.data === 'string') handleMessage(ev.data);
      });
      // An error is always followed by a close.
      ws.addEventListener('close', () => {
        if (socket === ws) {
          clearInterval(pingTimer);
          pingTimer = null;
          socket = null;
        }
        resolve(false);
      });
    });
  }

  async function tryPorts() {
    await stateReady;
    if (socket && (socket.readyState === WS_CONNECTING || socket.readyState === WS_OPEN)) return;
    for (const port of PORTS) {
      const token = await pair(port);
      if (token === null) continue;
      if (await openSession(port, token)) return;
    }
  }

  // The alarm, start-up, install and the script's own start can all ask at
  // once; they share the attempt in progress.
  function connect() {
    if (!connecting) {
      connecting = tryPorts().finally(() => {
        connecting = null;
      });
    }
    return connecting;
  }

  async function handleMessage(text) {
    let msg;
    try {
      msg = JSON.parse(text);
    } catch {
      return;
    }
    if (!msg || msg.type !== 'state') return;
    await stateReady;
    state = readState(msg);
    Promise.resolve()
      .then(() => api.storage.local.set({ state }))
      .catch(() => {});
    if (blockingOn(state, Date.now())) scanTabs();
  }

  async function scanTabs() {
    let tabs;
    try {
      tabs = await api.tabs.query({});
    } catch {
      return;
    }
    for (const tab of tabs) {
      if (typeof tab.id === 'number' && tab.url) blockTab(tab.id, tab.url, ADDRESS);
    }
  }

  // What `url` is to the tab: NAVIGATION (about to start), ADDRESS (the
  // tab's address has become it) or LOADING (the tab is, or was, loading it).
  async function blockTab(tabId, url, kind) {
    await stateReady;
    const domain = blockingOn(state, Date.now()) ? matchDomain(url, state.domains) : null;
    if (domain === null) {
      if (kind === ADDRESS) handled.delete(tabId);
      return;
    }
    if (handled.get(tabId) === domain) return;
    if (kind !== NAVIGATION && leaving.get(tabId) === url) return;
    handled.set(tabId, domain);
    leaving.set(tabId, url);
    try {
      const tab = await api.tabs.get(tabId);
      const siblings = await api.tabs.query({ windowId: tab.windowId });
      if (siblings.length > 1) {
        await api.tabs.remove(tabId);
        handled.delete(tabId);
      } else {
        await api.tabs.update(tabId, {
          url: api.runtime.getURL('blocked.html?site=' + encodeURIComponent(domain)),
        });
      }
    } catch {
      handled.delete(tabId);
      leaving.delete(tabId);
      return;
    }
    send(socket, { type: 'blocked', domain });
  }

  api.alarms.create(RECONNECT_ALARM, { periodInMinutes: 0.5 });
  api.alarms.onAlarm.addListener((alarm) => {
    if (alarm && alarm.name === RECONNECT_ALARM) connect();
  });
  api.runtime.onStartup.addListener(() => connect());
  api.runtime.onInstalled.addListener(() => connect());

  api.webNavigation.onBeforeNavigate.addListener((details) => {
    if (details.frameId !== 0) return;
    if (!details.url.startsWith(ownPrefix)) leaving.delete(details.tabId);
    blockTab(details.tabId, details.url, NAVIGATION);
  });
  api.tabs.onUpdated.addListener((tabId, change, tab) => {
    if (change.url) {
      if (change.url.startsWith(ownPrefix)) leaving.delete(tabId);
      blockTab(tabId, change.url, ADDRESS);
    } else if (change.status === 'loading' && tab && tab.url) {
      blockTab(tabId, tab.url, LOADING);
    }
  });
  api.tabs.onRemoved.addListener((tabId) => {
    handled.delete(tabId);
    leaving.delete(tabId);
  });

  connect();
}

var extensionApi = globalThis.browser || globalThis.chrome;
if (extensionApi && extensionApi.runtime && extensionApi.runtime.id) startExtension(extensionApi);
