// The main window's layout as a person sees it: the sidebar's entries by
// their labels, the current screen's heading, the start splash.

import { waitFor } from "./webdriver.mjs";

// What the sidebar says in each language, in its order, and the heading of
// the screen each entry opens.
export const SCREENS = {
  en: [
    { label: "Home", heading: "Focus session" },
    { label: "Dino", heading: "Your dino" },
    { label: "Apps", heading: "Apps" },
    { label: "Sites", heading: "Sites" },
    { label: "Schedule", heading: "Schedule" },
    { label: "Statistics", heading: "Statistics" },
    { label: "Settings", heading: "Settings" },
  ],
  tr: [
    { label: "Ana sayfa", heading: "Quor oturumu" },
    { label: "Dinozor", heading: "Dinozorun" },
    { label: "Uygulamalar", heading: "Uygulamalar" },
    { label: "Siteler", heading: "Siteler" },
    { label: "Takvim", heading: "Takvim" },
    { label: "İstatistikler", heading: "İstatistikler" },
    { label: "Ayarlar", heading: "Ayarlar" },
  ],
};

const NAV_ITEMS = "aside.sidebar nav .nav-item";

// The labels of the sidebar's entries, once it is drawn.
export async function sidebarLabels(session) {
  return session.execute(
    `return [...document.querySelectorAll(${JSON.stringify(NAV_ITEMS)})].map((item) => item.textContent.trim());`,
  );
}

// Waits until the sidebar reads `labels` (all seven, in order).
export function sidebarReads(session, labels, timeoutMs = 30_000) {
  return waitFor(
    `the sidebar reading ${labels.join(", ")}`,
    async () => JSON.stringify(await sidebarLabels(session)) === JSON.stringify(labels),
    { timeoutMs },
  );
}

// The start splash covers the window for its first moments; clicks wait
// for it to leave.
export function splashGone(session) {
  return waitFor("the splash gone", () => session.execute("return document.querySelector('.splash') === null"));
}

// The sidebar entry labelled `label`, found the way a reader finds it.
export async function navEntry(session, label) {
  for (const item of await session.findAll(NAV_ITEMS))
    if ((await item.text()).trim() === label) return item;
  throw new Error(`no sidebar entry labelled ${label} (the sidebar reads ${(await sidebarLabels(session)).join(", ")})`);
}

// The entry marked as the current one: its label, and whether it says so
// to assistive technology too.
export async function currentEntry(session) {
  return session.execute(`
    const on = [...document.querySelectorAll(${JSON.stringify(NAV_ITEMS)})].filter((item) => item.classList.contains("on"));
    return on.map((item) => ({ label: item.textContent.trim(), ariaCurrent: item.getAttribute("aria-current") }));
  `);
}

// The heading of the screen in the content area.
export async function screenHeading(session) {
  return (await session.find("main.content h1")).text();
}

// Clicks the sidebar entry labelled `label` and waits for its screen.
export async function openScreen(session, label, heading) {
  await (await navEntry(session, label)).click();
  await waitFor(`the screen headed ${heading}`, async () => (await screenHeading(session)) === heading);
}
