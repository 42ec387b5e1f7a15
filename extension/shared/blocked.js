// The page shown in place of a blocked site: its texts and a countdown to
// the end of the focus phase as the stored state gave it when the page opened.
'use strict';

var COUNTDOWN_STEP_MS = 500;

// "MM:SS" of the time left, seconds rounded up; minutes may take more digits.
function countdownText(endMs, nowMs) {
  const total = Math.ceil(Math.max(0, endMs - nowMs) / 1000);
  const two = (n) => String(n).padStart(2, '0');
  return two(Math.floor(total / 60)) + ':' + two(total % 60);
}

async function showBlockedPage(api, doc, search) {
  const text = (key, sub) => {
    let msg = '';
    try {
      msg = sub === undefined ? api.i18n.getMessage(key) : api.i18n.getMessage(key, [sub]);
    } catch {}
    return msg || key;
  };
  // Every text goes in as text: the site comes from the address bar.
  const put = (id, value) => {
    doc.getElementById(id).textContent = value;
  };
  doc.documentElement.lang = api.i18n.getUILanguage();
  doc.title = text('blockedTitle');
  put('title', text('blockedTitle'));
  put('body', text('blockedBody'));
  const site = new URLSearchParams(search).get('site');
  if (site) put('site', text('blockedSite', site));

  let end = 0;
  try {
    const stored = await api.storage.local.get('state');
    end = (stored && stored.state && Number(stored.state.endsAtMs)) || 0;
  } catch {}
  const show = () => put('left', countdownText(end, Date.now()));
  show();
  setInterval(show, COUNTDOWN_STEP_MS);
}

var pageApi = globalThis.browser || globalThis.chrome;
if (pageApi && pageApi.i18n && typeof document !== 'undefined') {
  showBlockedPage(pageApi, document, location.search);
}
