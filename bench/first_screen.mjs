// Start-up of the real program to its first screen: the time from launch
// to the sidebar drawn in the state's language (English here, so that the
// Turkish default can't pass for it). WebKitWebDriver starts the program
// with the automation flag, under a virtual display and with fresh HOME and
// XDG folders. The launch is the program process's start as the kernel
// records it (to 10 ms); the first screen is taken inside the page, at the
// first frame after the sidebar entered the document with its English
// labels. Both are wall-clock times of this machine.
//   VX_PROGRAM=build/vornelix node bench/first_screen.mjs [runs]

import { startDesktop } from "../tests/e2e/program.mjs";

const runs = Number(process.argv[2] ?? 5);

const settings = {
  onboarded: true,
  language: "en",
  notifications: false,
  companionEnabled: false,
};

// Resolves at the frame after the English sidebar is in the document.
const SIDEBAR_DRAWN = `
  const done = arguments[arguments.length - 1];
  const drawn = () => {
    const items = document.querySelectorAll("aside.sidebar nav .nav-item");
    return document.documentElement.lang === "en" && items.length === 7 &&
      items[0].textContent.trim() === "Home";
  };
  const finish = (already) =>
    requestAnimationFrame(() =>
      done({ at: performance.timeOrigin + performance.now(), pageStart: performance.timeOrigin, already }),
    );
  if (drawn()) {
    finish(true);
  } else {
    const observer = new MutationObserver(() => {
      if (!drawn()) return;
      observer.disconnect();
      finish(false);
    });
    observer.observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  }
`;

async function measureOnce(desktop) {
  const program = await desktop.launch({ settings });
  try {
    // The first document may still be the empty one the view starts with;
    // a script that meets the navigation is asked again.
    for (let attempt = 0; attempt < 50; ++attempt) {
      try {
        const { at, pageStart, already } = await program.session.executeAsync(SIDEBAR_DRAWN);
        const launched = program.programProcess().startedAt;
        return { ms: at - launched, native: pageStart - launched, already };
      } catch {
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    }
    throw new Error("the sidebar never appeared");
  } finally {
    await program.close();
  }
}

const desktop = await startDesktop();
try {
  const results = [];
  for (let run = 0; run < runs; ++run) results.push(await measureOnce(desktop));
  const summary = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    return `median ${median.toFixed(0)} ms, min ${sorted[0].toFixed(0)} ms, max ${sorted.at(-1).toFixed(0)} ms`;
  };
  const late = results.filter((r) => r.already).length;
  console.log(`launch to first screen (sidebar in the state's language), ${runs} runs:`);
  console.log(`  ${summary(results.map((r) => r.ms))}`);
  console.log(`  of which launch to the page's navigation start: ${summary(results.map((r) => r.native))}`);
  if (late)
    console.log(`  ${late} run(s) found the sidebar already drawn when asked: their figure is an upper bound`);
} finally {
  await desktop.stop();
}
