// A real browser against the real bridge: Debian's chromium, headless, with
// the extension folder that the program writes, paired over loopback with
// bridge_e2e_host. Exits 0 when every check holds.
//   node bridge_e2e.mjs <path of bridge_e2e_host>

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const CHROMIUM = process.env.VX_CHROMIUM || '/usr/bin/chromium';
const BLOCKED = 'blocked.test';
const hostProgram = process.argv[2];
assert.ok(hostProgram, 'usage: node bridge_e2e.mjs <bridge_e2e_host>');
assert.ok(fs.existsSync(CHROMIUM), `${CHROMIUM} is missing (scripts/setup.sh installs it)`);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(what, check, limitMs = 30000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const temp = fs.mkdtempSync(path.join(os.tmpdir(), 'vx-bridge-e2e-'));
const env = {
  ...process.env,
  HOME: temp,
  XDG_CONFIG_HOME: path.join(temp, 'config'),
  XDG_CACHE_HOME: path.join(temp, 'cache'),
  XDG_DATA_HOME: path.join(temp, 'data-home'),
};

// The sites: both names lead to this local server.
const server = http.createServer((req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/html' });
  res.end(`<!doctype html><title>${req.headers.host}</title><p>${req.url}</p>`);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const sitePort = server.address().port;

// The program's side.
const host = spawn(hostProgram, [path.join(temp, 'data')], { env, stdio: ['pipe', 'pipe', 'inherit'] });
const lines = [];
const waiting = [];
readline.createInterface({ input: host.stdout }).on('line', (line) => {
  const message = JSON.parse(line);
  lines.push(message);
  for (const w of waiting.splice(0)) w();
});
const nextOf = async (type, from) =>
  until(`a "${type}" line from the host`, () => lines.slice(from).find((m) => m.type === type));
async function command(text, type) {
  const from = lines.length;
  host.stdin.write(text + '\n');
  return nextOf(type, from);
}
const blockedEvents = () => lines.filter((m) => m.type === 'event' && m.name === 'blocked');

let context;
let failed = false;
try {
  const ready = await nextOf('ready', 0);
  console.log(`bridge on port ${ready.port}, extension in ${ready.extension}`);

  context = await chromium.launchPersistentContext(path.join(temp, 'profile'), {
    executablePath: CHROMIUM,
    headless: false,
    env,
    args: [
      '--headless=new',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--host-resolver-rules=MAP ${BLOCKED} 127.0.0.1:${sitePort}, MAP allowed.test 127.0.0.1:${sitePort}`,
      `--disable-extensions-except=${ready.extension}`,
      `--load-extension=${ready.extension}`,
    ],
  });
  const worker = context.serviceWorkers()[0] || (await context.waitForEvent('serviceworker', { timeout: 20000 }));
  const extensionId = new URL(worker.url()).host;
  const inWorker = (fn, arg) => worker.evaluate(fn, arg);

  // 1. The extension pairs, opens its session and says hello.
  const live = await until('the extension\'s hello', async () => {
    const clients = await command('clients', 'clients');
    return clients.live.find((c) => c.browser !== 'Tarayıcı');
  }, 40000);
  console.log(`hello from "${live.browser}"`);

  // 2. Focus on: the state reaches the extension.
  const endsAtMs = Date.now() + 10 * 60 * 1000;
  await command(`focus 1 ${endsAtMs} ${BLOCKED}`, 'ok');
  await until('the focus state in the extension', () =>
    inWorker(async () => (await chrome.storage.local.get('state')).state?.focus === true));

  // 3. The only tab of a window becomes the blocked page.
  const window = await inWorker(async () => {
    const w = await chrome.windows.create({ url: 'http://allowed.test/' });
    return { id: w.id, tab: w.tabs[0].id };
  });
  await inWorker(({ tab }) => chrome.tabs.update(tab, { url: 'http://blocked.test/only-tab' }), window);
  const blockedPage = `chrome-extension://${extensionId}/blocked.html?site=${BLOCKED}`;
  await until('the blocked page in the only tab', async () =>
    (await inWorker(async ({ tab }) => (await chrome.tabs.get(tab)).url, window)) === blockedPage);
  await until('a "blocked" event', () => blockedEvents().length >= 1);
  // Late updates about the replaced navigation must not count it again.
  await sleep(1500);
  const afterOnlyTab = blockedEvents().length;
  assert.equal(afterOnlyTab, 1, `${afterOnlyTab} reports of one blocked tab`);

  // 4. A second tab on a blocked site closes.
  const second = await inWorker(
    async ({ id }) => (await chrome.tabs.create({ windowId: id, url: 'http://www.blocked.test/second' })).id,
    window,
  );
  await until('the second tab to close', () =>
    inWorker(async (tab) => chrome.tabs.get(tab).then(() => false, () => true), second));
  await until('the closed tab\'s "blocked" event', () => blockedEvents().length === afterOnlyTab + 1);
  await sleep(1500);
  assert.equal(blockedEvents().length, afterOnlyTab + 1, 'one "blocked" event for the closed tab');
  for (const event of blockedEvents())
    assert.deepEqual(event.payload, { kind: 'site', name: BLOCKED, ruleId: BLOCKED });
  assert.equal(await inWorker(async ({ id }) => (await chrome.tabs.query({ windowId: id })).length, window), 1);

  // 5. Focus off: nothing is blocked.
  await command(`focus 0 ${endsAtMs} ${BLOCKED}`, 'ok');
  await until('the focus-off state in the extension', () =>
    inWorker(async () => (await chrome.storage.local.get('state')).state?.focus === false));
  const free = await inWorker(
    async ({ id }) => (await chrome.tabs.create({ windowId: id, url: 'http://blocked.test/free' })).id,
    window,
  );
  await until('the page to load', () =>
    inWorker(async (tab) => (await chrome.tabs.get(tab)).status === 'complete', free));
  await sleep(2000);
  assert.equal(await inWorker(async (tab) => (await chrome.tabs.get(tab)).url, free), 'http://blocked.test/free');
  assert.equal(blockedEvents().length, afterOnlyTab + 1, 'nothing is blocked with focus off');
  console.log('bridge e2e: all checks passed');
} catch (error) {
  failed = true;
  console.error('bridge e2e failed:', error);
  console.error('host lines:', JSON.stringify(lines));
} finally {
  await context?.close().catch(() => {});
  host.stdin.end('quit\n');
  await new Promise((resolve) => (host.exitCode !== null ? resolve() : host.on('exit', resolve)));
  server.close();
  fs.rmSync(temp, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
