'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadScript, settle, FakeNet, fakeBrowser, startBackground, EXTENSION_URL } = require('./harness');

const TOKEN = '0123456789abcdef0123456789abcdef';
const HOUR = 3600 * 1000;
// Values made inside the script's context have that context's prototypes.
const plain = (v) => JSON.parse(JSON.stringify(v));

test('without a browser the script only defines its helpers', () => {
  const ctx = loadScript('background.js');
  assert.deepEqual([...ctx.PORTS], [47821, 47822, 47823, 47824, 47825, 47826, 47827, 47828, 47829, 47830]);
  assert.equal(ctx.PING_MS, 10000);
  assert.equal(typeof ctx.matchDomain, 'function');
});

test('matchDomain', async (t) => {
  const { matchDomain } = loadScript('background.js');
  const domains = ['youtube.com', 'news.example.org', 'Reddit.com', 'x.com'];
  const cases = [
    ['https://youtube.com/watch?v=1', 'youtube.com'],
    ['http://www.youtube.com/', 'youtube.com'],
    ['https://m.youtube.com/feed', 'youtube.com'],
    ['https://a.b.youtube.com:8443/', 'youtube.com'],
    ['https://WWW.YouTube.COM/', 'youtube.com'],
    ['https://news.example.org/a', 'news.example.org'],
    ['https://www.news.example.org/a', 'news.example.org'],
    // only one leading "www." goes
    ['https://www.www.youtube.com/', 'youtube.com'],
    ['https://wwwyoutube.com/', null],
    // the domain's text at the end of the host without a dot before it
    ['https://notyoutube.com/', null],
    ['https://box.com/', null],
    ['https://example.org/', null],
    ['https://youtube.com.evil.net/', null],
    // domains are compared as the program sent them
    ['https://reddit.com/', null],
    // only http and https
    ['file:///home/u/youtube.com/index.html', null],
    ['chrome://extensions/', null],
    ['about:blank', null],
    [`${EXTENSION_URL}blocked.html?site=youtube.com`, null],
    ['ftp://youtube.com/', null],
    ['view-source:https://youtube.com/', null],
    ['not a url', null],
    ['', null],
  ];
  for (const [url, want] of cases) {
    await t.test(url || '(empty)', () => assert.equal(matchDomain(url, domains), want));
  }
  await t.test('the first listed domain wins', () => {
    assert.equal(matchDomain('https://a.b.com/', ['b.com', 'a.b.com']), 'b.com');
  });
});

test('browserName', async (t) => {
  const { browserName } = loadScript('background.js');
  const b = (...names) => names.map((brand) => ({ brand, version: '140' }));
  const cases = [
    ['Firefox by its user agent', 'Mozilla/5.0 (X11; Linux x86_64; rv:140.0) Gecko/20100101 Firefox/140.0', undefined, 'Firefox'],
    ['Firefox in any letter case', 'Mozilla/5.0 FIREFOX/140', b('Google Chrome'), 'Firefox'],
    ['"firefox" without the slash is not Firefox', 'firefox-like', undefined, 'Chromium'],
    ['placeholder, Chromium and a name', 'Chrome/140', b('Not)A;Brand', 'Chromium', 'Google Chrome'), 'Google Chrome'],
    ['name before Chromium', 'Chrome/140', b('Microsoft Edge', 'Chromium', 'Not/A)Brand'), 'Microsoft Edge'],
    ['only Chromium and a placeholder', 'Chrome/140', b('Chromium', 'Not A(Brand'), 'Chromium'],
    ['placeholder without separators', 'Chrome/140', b('NotABrand', 'Chromium'), 'Chromium'],
    ['placeholder brand in other letter case', 'Chrome/140', b('NOT_A_BRAND', 'Brave'), 'Brave'],
    ['two characters between words are not a placeholder', 'Chrome/140', b('Not--A Brand'), 'Not--A Brand'],
    ['only a Chromium-named brand', 'Chrome/140', b('Not;A Brand', 'Ungoogled Chromium'), 'Ungoogled Chromium'],
    ['only placeholders', 'Chrome/140', b('Not A;Brand'), 'Chromium'],
    ['no brands', 'Chrome/140', [], 'Chromium'],
    ['no brand list', 'Chrome/140', undefined, 'Chromium'],
  ];
  for (const [name, ua, brands, want] of cases) {
    await t.test(name, () => assert.equal(browserName(ua, brands), want));
  }
});

test('readState and blockingOn', async (t) => {
  const { readState, blockingOn } = loadScript('background.js');
  await t.test('missing and null fields take their defaults', () => {
    assert.deepEqual(plain(readState({ type: 'state' })), { focus: false, domains: [], endsAtMs: 0 });
    assert.deepEqual(plain(readState({ focus: null, domains: null, endsAtMs: null })), { focus: false, domains: [], endsAtMs: 0 });
  });
  const now = 1_000_000;
  const cases = [
    [{ focus: true, domains: ['a.com'], endsAtMs: now + 1 }, true],
    [{ focus: true, domains: ['a.com'], endsAtMs: now }, false],
    [{ focus: true, domains: [], endsAtMs: now + HOUR }, false],
    [{ focus: false, domains: ['a.com'], endsAtMs: now + HOUR }, false],
    [{ focus: true, domains: ['a.com'], endsAtMs: 0 }, false],
  ];
  for (const [state, want] of cases) {
    await t.test(JSON.stringify(state), () => assert.equal(blockingOn(readState(state), now), want));
  }
});

// A program on `port` that pairs and accepts the session.
function program(port = 47821, extra = {}) {
  return new FakeNet({ [port]: { status: 200, body: `  ${TOKEN}\r\n`, ws: 'open' }, ...extra });
}

function focusState(domains, endsAtMs = Date.now() + HOUR) {
  return { domains, endsAtMs, focus: true, type: 'state' };
}

test('pairing skips ports that fail or refuse and opens the session on the first that pairs', async () => {
  const net = program(47823, {
    47821: { status: 403, body: '' },
    47822: { status: 500, body: 'no' },
  });
  const { browser } = startBackground({ net });
  await settle();

  assert.deepEqual(
    net.fetches.map((f) => f.url),
    ['http://127.0.0.1:47821/pair', 'http://127.0.0.1:47822/pair', 'http://127.0.0.1:47823/pair'],
  );
  for (const f of net.fetches) {
    assert.equal(f.init.cache, 'no-store');
    assert.deepEqual({ ...f.init.headers }, { 'X-Quor-Extension': '1' });
  }
  assert.equal(net.sockets.length, 1);
  assert.equal(net.sockets[0].url, `ws://127.0.0.1:47823/ws?token=${TOKEN}`);
  assert.deepEqual(net.sockets[0].sent, [{ type: 'hello', browser: 'Chromium' }]);
  assert.deepEqual(plain(browser.calls.alarms), [{ name: 'reconnect', info: { periodInMinutes: 0.5 } }]);
});

test('a session refused before it opens moves on to the next port', async () => {
  const net = new FakeNet({
    47821: { status: 200, body: 'stale', ws: 'refuse' },
    47822: { status: 200, body: TOKEN, ws: 'open' },
  });
  startBackground({ net });
  await settle();
  assert.deepEqual(net.sockets.map((s) => s.url), ['ws://127.0.0.1:47821/ws?token=stale', `ws://127.0.0.1:47822/ws?token=${TOKEN}`]);
  assert.equal(net.openSockets.length, 1);
});

test('the token is sent in URI-component encoding', async () => {
  const net = new FakeNet({ 47821: { status: 200, body: 'a b&c=d', ws: 'open' } });
  startBackground({ net });
  await settle();
  assert.equal(net.sockets[0].url, 'ws://127.0.0.1:47821/ws?token=a%20b%26c%3Dd');
});

test('triggers that arrive together share one connection attempt', async () => {
  const net = program(47822);
  const { browser } = startBackground({ net });
  // Browser start: the script's own start, start-up, install and the alarm.
  browser.api.runtime.onStartup.fire();
  browser.api.runtime.onInstalled.fire({ reason: 'install' });
  browser.api.alarms.onAlarm.fire({ name: 'reconnect' });
  await settle();
  browser.api.alarms.onAlarm.fire({ name: 'reconnect' });
  await settle();

  assert.equal(net.sockets.length, 1, 'one WebSocket');
  assert.deepEqual(net.fetches.map((f) => f.url), ['http://127.0.0.1:47821/pair', 'http://127.0.0.1:47822/pair']);
});

test('ping every PING_MS while open; a closed session is forgotten and the next alarm reconnects', async () => {
  const net = program();
  const { browser, timers } = startBackground({ net });
  await settle();
  const first = net.sockets[0];
  assert.deepEqual([...timers.timers.values()].map((t) => t.ms), [10000]);
  timers.fireAll();
  timers.fireAll();
  assert.deepEqual(first.sent.slice(1), [{ type: 'ping' }, { type: 'ping' }]);

  first.close();
  assert.equal(timers.timers.size, 0, 'ping timer stopped');
  browser.api.alarms.onAlarm.fire({ name: 'another alarm' });
  await settle();
  assert.equal(net.sockets.length, 1);
  browser.api.alarms.onAlarm.fire({ name: 'reconnect' });
  await settle();
  assert.equal(net.sockets.length, 2);
  assert.equal(net.openSockets.length, 1);
  assert.equal(timers.timers.size, 1);
});

test('a state message is stored; blocking on closes or replaces the tabs of blocked sites at once', async () => {
  const browser = fakeBrowser({
    tabs: [
      { id: 1, windowId: 10, url: 'https://www.youtube.com/watch?v=1' },
      { id: 2, windowId: 10, url: 'https://docs.example.net/' },
      { id: 3, windowId: 20, url: 'https://m.reddit.com/r/all' },
      { id: 4, windowId: 30, url: 'file:///tmp/youtube.com' },
      { id: 5, windowId: 40, url: 'https://notyoutube.com/' },
    ],
  });
  const net = program();
  startBackground({ net, browser });
  await settle();
  const ws = net.sockets[0];
  const state = focusState(['youtube.com', 'reddit.com']);
  ws.receive(state);
  await settle();

  assert.deepEqual(browser.calls.storageSets, [{ state: { focus: true, domains: ['youtube.com', 'reddit.com'], endsAtMs: state.endsAtMs } }]);
  assert.deepEqual(browser.calls.removed, [1]);
  assert.deepEqual(browser.calls.updated, [{ id: 3, url: `${EXTENSION_URL}blocked.html?site=reddit.com` }]);
  const reports = ws.sent.filter((m) => m.type === 'blocked');
  assert.deepEqual(reports.map((m) => m.domain).sort(), ['reddit.com', 'youtube.com']);
  // key order on the wire: "type" first
  assert.equal(JSON.stringify(reports[0]).slice(0, 8), '{"type":');
});

test('each navigation is blocked and reported once, whatever events the browser sends for it', async (t) => {
  const U = 'https://youtube.com/';
  async function setUp() {
    const browser = fakeBrowser({ tabs: [{ id: 7, windowId: 1, url: 'https://start.example/' }] });
    const net = program();
    startBackground({ net, browser });
    await settle();
    const ws = net.sockets[0];
    ws.receive(focusState(['youtube.com']));
    await settle();
    const nav = (url) => browser.api.webNavigation.onBeforeNavigate.fire({ tabId: 7, frameId: 0, url });
    const upd = (change, url) => browser.api.tabs.onUpdated.fire(7, change, { id: 7, windowId: 1, url });
    const reports = () => ws.sent.filter((m) => m.type === 'blocked').length;
    const page = `${EXTENSION_URL}blocked.html?site=youtube.com`;
    return { browser, nav, upd, reports, page };
  }

  await t.test('both listeners at once, then the blocked page loads', async () => {
    const { browser, nav, upd, reports, page } = await setUp();
    nav(U);
    upd({ status: 'loading', url: U }, U);
    await settle();
    nav(page);
    upd({ status: 'loading', url: page }, page);
    upd({ status: 'complete' }, page);
    await settle();
    assert.equal(reports(), 1);
    assert.deepEqual(browser.calls.updated, [{ id: 7, url: page }]);

    // Going back to the site from the blocked page is a new navigation.
    nav('https://www.youtube.com/');
    await settle();
    assert.equal(reports(), 2);
  });

  await t.test('a "loading" update that still carries the address being left', async () => {
    // The order Firefox uses: the blocked page's navigation starts, then an
    // update reports loading with the tab's old address, then the new address.
    const { nav, upd, reports, page } = await setUp();
    upd({ status: 'loading', url: U }, U);
    await settle();
    nav(page);
    upd({ status: 'loading' }, U);
    await settle();
    upd({ status: 'loading', url: page }, page);
    upd({ status: 'complete' }, page);
    await settle();
    assert.equal(reports(), 1);

    nav(U);
    upd({ status: 'loading' }, page);
    upd({ status: 'loading', url: U }, U);
    await settle();
    assert.equal(reports(), 2);
  });

  await t.test('once the blocked page is the address, the site again is a new visit', async () => {
    // Going back from the blocked page can restore the site from the
    // browser's cache with an address update only.
    const { nav, upd, reports, page } = await setUp();
    nav(U);
    await settle();
    upd({ url: page }, page);
    await settle();
    assert.equal(reports(), 1);
    upd({ url: U }, U);
    await settle();
    assert.equal(reports(), 2);
  });

  await t.test('late address updates of the earlier and the blocked navigation', async () => {
    // Seen in Chromium: the update for the address the tab had before comes
    // while the block is under way, then the blocked address's own update.
    const { browser, nav, upd, reports, page } = await setUp();
    nav(U);
    upd({ status: 'loading', url: 'https://start.example/' }, 'https://start.example/');
    await settle();
    upd({ status: 'loading', url: U }, U);
    await settle();
    upd({ status: 'loading', url: page }, page);
    upd({ status: 'complete' }, page);
    await settle();
    assert.equal(reports(), 1);
    assert.deepEqual(browser.calls.updated, [{ id: 7, url: page }]);

    // Another page of the site, reached from elsewhere, is a new visit.
    nav('https://start.example/');
    upd({ status: 'loading', url: 'https://start.example/' }, 'https://start.example/');
    await settle();
    nav(U);
    await settle();
    assert.equal(reports(), 2);
  });
});

test('navigation triggers: top frame only, updates with a URL or while loading', async () => {
  const browser = fakeBrowser({
    tabs: [
      { id: 1, windowId: 1, url: 'https://a.example/' },
      { id: 2, windowId: 1, url: 'https://b.example/' },
      { id: 3, windowId: 1, url: 'https://c.example/' },
      { id: 4, windowId: 1, url: 'https://d.example/' },
      { id: 5, windowId: 1, url: 'https://e.example/' },
    ],
  });
  const net = program();
  startBackground({ net, browser });
  await settle();
  net.sockets[0].receive(focusState(['youtube.com']));
  await settle();

  browser.api.webNavigation.onBeforeNavigate.fire({ tabId: 1, frameId: 3, url: 'https://youtube.com/embed/x' });
  browser.api.webNavigation.onBeforeNavigate.fire({ tabId: 2, frameId: 0, url: 'https://youtube.com/' });
  browser.api.tabs.onUpdated.fire(3, { url: 'https://youtube.com/shorts' }, { id: 3, url: 'https://youtube.com/shorts' });
  browser.api.tabs.onUpdated.fire(4, { status: 'loading' }, { id: 4, url: 'https://youtube.com/' });
  browser.api.tabs.onUpdated.fire(5, { status: 'complete' }, { id: 5, url: 'https://youtube.com/' });
  await settle();
  assert.deepEqual(browser.calls.removed.sort(), [2, 3, 4]);
});

test('focus off stops blocking without touching tabs; blocked tabs stay handled', async () => {
  const browser = fakeBrowser({
    tabs: [
      { id: 1, windowId: 1, url: 'https://x.example/' },
      { id: 2, windowId: 1, url: 'https://y.example/' },
    ],
  });
  const net = program();
  startBackground({ net, browser });
  await settle();
  const ws = net.sockets[0];
  ws.receive(focusState(['youtube.com']));
  await settle();
  ws.receive({ domains: ['youtube.com'], endsAtMs: Date.now() + HOUR, focus: false, type: 'state' });
  await settle();
  browser.api.webNavigation.onBeforeNavigate.fire({ tabId: 1, frameId: 0, url: 'https://youtube.com/' });
  await settle();
  assert.deepEqual(browser.calls.removed, []);
  assert.equal(browser.calls.storageSets.at(-1).state.focus, false);
  assert.equal(ws.sent.filter((m) => m.type === 'blocked').length, 0);
});

test('messages that are not a readable state message change nothing', async () => {
  const browser = fakeBrowser({ tabs: [{ id: 1, windowId: 1, url: 'https://youtube.com/' }, { id: 2, windowId: 1, url: 'https://a.example/' }] });
  const net = program();
  startBackground({ net, browser });
  await settle();
  const ws = net.sockets[0];
  for (const text of ['not json', 'null', '42', '"state"', '[]', JSON.stringify({ ...focusState(['youtube.com']), type: 'State' })]) {
    ws.receive(text);
  }
  await settle();
  assert.deepEqual(browser.calls.storageSets, []);
  assert.deepEqual(browser.calls.removed, []);

  // A state message with missing fields reads as focus off.
  ws.receive({ type: 'state' });
  await settle();
  assert.deepEqual(browser.calls.storageSets, [{ state: { focus: false, domains: [], endsAtMs: 0 } }]);
});

test('without the program the stored state goes on blocking until its end; reports are dropped', async (t) => {
  const tabs = () => [
    { id: 1, windowId: 1, url: 'https://a.example/' },
    { id: 2, windowId: 1, url: 'https://b.example/' },
  ];
  await t.test('before the stored end', async () => {
    const browser = fakeBrowser({ tabs: tabs(), stored: { focus: true, domains: ['youtube.com'], endsAtMs: Date.now() + HOUR } });
    const net = new FakeNet();
    startBackground({ net, browser });
    // The navigation comes before the stored state has been read.
    browser.api.webNavigation.onBeforeNavigate.fire({ tabId: 1, frameId: 0, url: 'https://youtube.com/' });
    await settle();
    assert.deepEqual(browser.calls.removed, [1]);
    assert.equal(net.sockets.length, 0);
    assert.equal(net.fetches.length, 10);
  });
  await t.test('after the stored end', async () => {
    const browser = fakeBrowser({ tabs: tabs(), stored: { focus: true, domains: ['youtube.com'], endsAtMs: Date.now() - 1 } });
    startBackground({ browser });
    browser.api.webNavigation.onBeforeNavigate.fire({ tabId: 1, frameId: 0, url: 'https://youtube.com/' });
    await settle();
    assert.deepEqual(browser.calls.removed, []);
  });
});

test('a tab that is gone before it is blocked is not reported', async () => {
  const browser = fakeBrowser({ tabs: [{ id: 1, windowId: 1, url: 'https://a.example/' }] });
  const net = program();
  startBackground({ net, browser });
  await settle();
  const ws = net.sockets[0];
  ws.receive(focusState(['youtube.com']));
  await settle();
  browser.api.webNavigation.onBeforeNavigate.fire({ tabId: 99, frameId: 0, url: 'https://youtube.com/' });
  await settle();
  assert.equal(ws.sent.filter((m) => m.type === 'blocked').length, 0);
});

test('hello names the browser from its user agent and brands', async () => {
  const net = program();
  startBackground({
    net,
    navigator: {
      userAgent: 'Mozilla/5.0 Chrome/140',
      userAgentData: { brands: [{ brand: 'Not=A?Brand', version: '24' }, { brand: 'Chromium', version: '140' }, { brand: 'Brave', version: '140' }] },
    },
  });
  await settle();
  assert.deepEqual(net.sockets[0].sent[0], { type: 'hello', browser: 'Brave' });
});
