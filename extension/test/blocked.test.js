'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadScript, settle, fakeBrowser, fakeTimers, SHARED } = require('./harness');

test('countdownText', async (t) => {
  const { countdownText } = loadScript('blocked.js');
  const now = 5_000_000;
  const cases = [
    [1_500_000, '25:00'],
    [1, '00:01'],
    [999, '00:01'],
    [1000, '00:01'],
    [1001, '00:02'],
    [59_999, '01:00'],
    [60_000, '01:00'],
    [61_000, '01:01'],
    [99 * 60_000 + 59_000, '99:59'],
    [100 * 60_000, '100:00'],
    [1000 * 60_000 + 5000, '1000:05'],
    [0, '00:00'],
    [-60_000, '00:00'],
  ];
  for (const [left, want] of cases) {
    await t.test(`${left} ms left`, () => assert.equal(countdownText(now + left, now), want));
  }
  await t.test('no end at all', () => assert.equal(countdownText(0, now), '00:00'));
});

const MESSAGES = {
  blockedTitle: "You're focusing",
  blockedSite: '$SITE$ is blocked',
  blockedBody: 'You can visit this site again when the focus session ends.',
};

// The page's elements as plain objects; markup put into them would show in
// `innerHTML`, which the page must never use.
function fakeDocument() {
  const ids = ['title', 'site', 'left', 'body'];
  const elements = Object.fromEntries(ids.map((id) => [id, { textContent: '' }]));
  for (const el of Object.values(elements)) {
    Object.defineProperty(el, 'innerHTML', {
      set() {
        throw new Error('markup written into the page');
      },
    });
  }
  return {
    elements,
    title: 'Vornelix',
    documentElement: { lang: '' },
    getElementById: (id) => elements[id] || null,
  };
}

function openPage({ search = '', stored, i18n = MESSAGES, uiLanguage = 'en' } = {}) {
  const browser = fakeBrowser({ stored, i18n, uiLanguage });
  const doc = fakeDocument();
  const timers = fakeTimers();
  loadScript('blocked.js', {
    chrome: browser.api,
    document: doc,
    location: { search },
    setInterval: timers.setInterval,
    clearInterval: timers.clearInterval,
  });
  return { doc, timers, el: doc.elements };
}

test('the page shows its texts, the site and the countdown to the stored end', async () => {
  const { doc, timers, el } = openPage({
    search: '?site=youtube.com',
    stored: { focus: true, domains: ['youtube.com'], endsAtMs: Date.now() + 25 * 60_000 + 500 },
    uiLanguage: 'tr',
  });
  await settle();
  assert.equal(doc.documentElement.lang, 'tr');
  assert.equal(doc.title, "You're focusing");
  assert.equal(el.title.textContent, "You're focusing");
  assert.equal(el.site.textContent, 'youtube.com is blocked');
  assert.equal(el.body.textContent, MESSAGES.blockedBody);
  assert.match(el.left.textContent, /^25:0[01]$/);
  assert.deepEqual([...timers.timers.values()].map((t) => t.ms), [500]);
});

test('a site with markup in it is shown as text', async () => {
  const site = '<img src=x onerror=alert(1)>&amp;';
  const { el } = openPage({ search: '?site=' + encodeURIComponent(site) });
  await settle();
  assert.equal(el.site.textContent, `${site} is blocked`);
});

test('without a site, a stored state or texts the page still fills in', async () => {
  const { doc, el } = openPage({ i18n: {} });
  await settle();
  assert.equal(el.site.textContent, '');
  assert.equal(el.left.textContent, '00:00');
  assert.equal(doc.title, 'blockedTitle');
  assert.equal(el.title.textContent, 'blockedTitle');
  assert.equal(el.body.textContent, 'blockedBody');
});

test('the countdown keeps the end it read when the page opened', async () => {
  const browser = fakeBrowser({ stored: { focus: true, domains: ['a.com'], endsAtMs: Date.now() + 90_000 } });
  const doc = fakeDocument();
  const timers = fakeTimers();
  loadScript('blocked.js', {
    chrome: browser.api,
    document: doc,
    location: { search: '' },
    setInterval: timers.setInterval,
    clearInterval: timers.clearInterval,
  });
  await settle();
  await browser.api.storage.local.set({ state: { focus: false, domains: [], endsAtMs: 0 } });
  timers.fireAll();
  assert.match(doc.elements.left.textContent, /^01:(30|29)$/);
});

test('the page loads its script and has the elements the script fills, in order', () => {
  const html = fs.readFileSync(path.join(SHARED, 'blocked.html'), 'utf8');
  assert.match(html, /<meta charset="utf-8">/);
  assert.match(html, /<title>Vornelix<\/title>/);
  assert.match(html, /<script src="blocked\.js"><\/script>/);
  const order = ['<img src="icons/icon128.png" alt="">', 'id="title"', 'id="site"', 'id="left" role="timer"', 'id="body"'];
  const at = order.map((s) => html.indexOf(s));
  assert.ok(at.every((i) => i > 0), `all elements present: ${at}`);
  assert.deepEqual([...at].sort((a, b) => a - b), at);
  // Extension pages refuse inline scripts.
  assert.doesNotMatch(html, /<script>|\son[a-z]+=/);
});
