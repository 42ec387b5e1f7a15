// The files the program embeds: the ten shared ones in shared/ and one
// manifest per browser family.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { SHARED } = require('./harness');

const ROOT = path.join(__dirname, '..');
const SHARED_FILES = [
  'background.js',
  'blocked.html',
  'blocked.js',
  'icons/icon16.png',
  'icons/icon32.png',
  'icons/icon48.png',
  'icons/icon128.png',
  '_locales/en/messages.json',
  '_locales/tr/messages.json',
  'README.txt',
];
const read = (...p) => fs.readFileSync(path.join(...p), 'utf8');

function listFiles(dir, prefix = '') {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? listFiles(path.join(dir, e.name), `${prefix}${e.name}/`) : [`${prefix}${e.name}`],
  );
}

test('shared/ holds exactly the ten shared files', () => {
  assert.deepEqual(listFiles(SHARED).sort(), [...SHARED_FILES].sort());
});

test('text files are UTF-8 with line feeds; each ends with one, README.txt without', () => {
  const texts = [
    ...SHARED_FILES.filter((f) => !f.endsWith('.png')).map((f) => path.join(SHARED, f)),
    path.join(ROOT, 'chromium', 'manifest.json'),
    path.join(ROOT, 'firefox', 'manifest.json'),
  ];
  for (const file of texts) {
    const bytes = fs.readFileSync(file);
    assert.equal(new TextDecoder('utf-8', { fatal: true }).decode(bytes).includes('\r'), false, file);
    assert.notEqual(bytes[0], 0xef, `${file} starts with a byte-order mark`);
    const endsWithLf = bytes.at(-1) === 0x0a;
    assert.equal(endsWithLf, !file.endsWith('README.txt'), file);
  }
  assert.equal(
    read(SHARED, 'README.txt'),
    'Vornelix browser extension. Loaded by the Vornelix desktop app; do not edit these files.',
  );
});

// JSON files are written with two-space indentation and a final line feed.
function readJson(file) {
  const text = read(file);
  const value = JSON.parse(text);
  assert.equal(text, JSON.stringify(value, null, 2) + '\n', `${file} is not in the two-space form`);
  return value;
}

test('manifests', async (t) => {
  const chromium = readJson(path.join(ROOT, 'chromium', 'manifest.json'));
  const firefox = readJson(path.join(ROOT, 'firefox', 'manifest.json'));

  await t.test('Chromium: keys in order and a service worker', () => {
    assert.deepEqual(Object.keys(chromium), [
      'manifest_version', 'name', 'version', 'description', 'default_locale', 'icons',
      'permissions', 'host_permissions', 'background', 'incognito',
    ]);
    assert.equal(chromium.manifest_version, 3);
    assert.equal(chromium.name, '__MSG_extName__');
    assert.equal(chromium.description, '__MSG_extDescription__');
    assert.equal(chromium.version, '0.2.2');
    assert.equal(chromium.default_locale, 'en');
    assert.deepEqual(chromium.permissions, ['tabs', 'webNavigation', 'storage', 'alarms']);
    assert.deepEqual(chromium.host_permissions, ['http://127.0.0.1/*']);
    assert.deepEqual(chromium.background, { service_worker: 'background.js' });
    assert.equal(chromium.incognito, 'spanning');
  });

  await t.test('Firefox: the same but the background script and its own settings', () => {
    const { browser_specific_settings: bss, content_security_policy: csp, ...rest } = firefox;
    assert.deepEqual(Object.keys(firefox), [
      'manifest_version', 'name', 'version', 'description', 'default_locale', 'icons',
      'permissions', 'host_permissions', 'background', 'browser_specific_settings', 'incognito',
      'content_security_policy',
    ]);
    // Firefox's default policy adds upgrade-insecure-requests, which turns
    // the ws:// session to the program into wss:// that the program can't answer.
    assert.deepEqual(csp, { extension_pages: "script-src 'self'" });
    assert.deepEqual(rest, { ...chromium, background: { scripts: ['background.js'] } });
    assert.match(bss.gecko.id, /^[\w.-]+@[\w.-]+$/);
    assert.deepEqual(bss, {
      gecko: { id: bss.gecko.id, strict_min_version: '140.0', data_collection_permissions: { required: ['none'] } },
      gecko_android: { strict_min_version: '142.0' },
    });
  });

  await t.test('icons exist as PNG of their declared size', () => {
    assert.deepEqual(Object.keys(chromium.icons), ['16', '32', '48', '128']);
    for (const [size, file] of Object.entries(chromium.icons)) {
      const png = fs.readFileSync(path.join(SHARED, file));
      assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], file);
      assert.equal(png.readUInt32BE(16), Number(size), `${file} width`);
      assert.equal(png.readUInt32BE(20), Number(size), `${file} height`);
    }
  });
});

test('texts', async (t) => {
  const en = readJson(path.join(SHARED, '_locales', 'en', 'messages.json'));
  const tr = readJson(path.join(SHARED, '_locales', 'tr', 'messages.json'));
  const keys = ['extName', 'extDescription', 'blockedTitle', 'blockedSite', 'blockedBody'];
  await t.test('both languages have the same keys, and the site placeholder', () => {
    for (const texts of [en, tr]) {
      assert.deepEqual(Object.keys(texts), keys);
      assert.deepEqual(texts.blockedSite.placeholders, { SITE: { content: '$1' } });
      assert.match(texts.blockedSite.message, /\$SITE\$/);
    }
  });
  await t.test('the Turkish texts, byte for byte', () => {
    assert.equal(tr.extName.message, 'Vornelix: Quor için Site Engelleyici');
    assert.equal(
      tr.extDescription.message,
      'Vornelix quor oturumunda engellediğin siteleri kapatır. Windows için Vornelix masaüstü uygulamasıyla çalışır.',
    );
    assert.equal(tr.blockedTitle.message, 'Quortasın');
    assert.equal(tr.blockedSite.message, '$SITE$ engellendi');
    assert.equal(tr.blockedBody.message, 'Quor oturumu bitince bu siteye girebilirsin.');
  });
});
