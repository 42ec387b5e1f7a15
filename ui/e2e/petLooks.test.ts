// The pet as users see it, compared with reference pictures: each stage, a
// few colours, moods and outfits, in both themes, in the room, in the
// celebration and in the companion window. Motion is reduced, so every
// picture is a still.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { AppState } from "../src/state";
import { makeState, runningSession } from "../src/test/fixtures";
import { imagesLoaded, startPetSession, type PetSession } from "./petSession";
import { matchSnapshot } from "./snapshots";

let session: PetSession;
beforeAll(async () => {
  session = await startPetSession();
});
afterAll(() => session?.close());
afterEach(() => session.closePage());

type Overrides = Parameters<typeof makeState>[0];

const egg = (progress: number, totalFocusMin: number): AppState =>
  makeState({ settings: { language: "en" }, dino: { progress, totalFocusMin } });

const hatched = (overrides: Overrides = {}): AppState =>
  makeState({
    ...overrides,
    settings: { language: "en", dinoSeenLevel: 3, ...overrides?.settings },
    dino: { stage: "hatchling", level: 3, progress: 0.5, name: "Rex", ...overrides?.dino },
  });

const rooms: [string, AppState, boolean][] = [
  ["egg-new", egg(0, 0), false],
  ["egg-cracked", egg(0.7, 18), false],
  ["egg-dark", egg(0.9, 23), true],
  ["blue-reading", hatched(), false],
  ["blue-reading-dark", hatched(), true],
  ["red-studying", hatched({ dino: { mood: "focused" }, pet: { color: "red" }, session: runningSession(Date.now()) }), false],
  [
    "purple-napping-crown-scarf-hoodie-dark",
    hatched({ dino: { mood: "sleepy" }, pet: { color: "purple", equipped: { head: "crown", neck: "scarf", body: "hoodie" } } }),
    true,
  ],
  [
    "green-sipping-cap-sunglasses-backpack",
    hatched({ dino: { mood: "relaxed" }, pet: { color: "green", equipped: { head: "cap_basic", face: "sunglasses", back: "backpack" } } }),
    false,
  ],
  [
    "yellow-sad-witch-hat-cape-tie",
    hatched({ dino: { mood: "sad" }, pet: { color: "yellow", equipped: { head: "witch_hat", back: "cape", neck: "tie", body: "striped_tee" } } }),
    false,
  ],
  [
    "pink-wings-star-glasses-dark",
    hatched({ pet: { color: "pink", equipped: { face: "star_glasses", back: "wings", neck: "medal", body: "sweater" } } }),
    true,
  ],
];

describe("the pet's looks", () => {
  it.each(rooms)("in its room: %s", async (name, state, dark) => {
    const page = await session.open({ state }, { width: 720, height: 760, dark });
    // The focus card overlaps the room's lower edge; only the room is compared.
    await page.addStyleTag({ content: ".focus-card { visibility: hidden; }" });
    const stage = page.locator(".dino-stage svg");
    await imagesLoaded(page);
    expect((await matchSnapshot(page, stage, `room-${name}`)).mismatch).toBe("");
    expect(session.problems()).toEqual([]);
  });

  it.each([
    ["hatched", hatched({ settings: { dinoSeenLevel: 0 }, dino: { level: 1 } }), false],
    ["levelup-orange-party-hat-dark", hatched({ settings: { dinoSeenLevel: 2 }, pet: { color: "orange", equipped: { head: "party_hat", neck: "bowtie" } } }), true],
  ] as const)("cheering in the celebration: %s", async (name, state, dark) => {
    const page = await session.open({ state }, { width: 720, height: 760, dark });
    const art = page.locator(".celebrate-art");
    await art.waitFor();
    await imagesLoaded(page);
    expect((await matchSnapshot(page, art, `celebrate-${name}`)).mismatch).toBe("");
  });

  it.each([
    ["egg", egg(0.45, 12)],
    ["teal-reading-beanie-glasses", hatched({ pet: { color: "teal", equipped: { head: "beanie", face: "glasses_round", body: "tee_green" } } })],
    ["blue-studying", hatched({ dino: { mood: "focused" }, session: runningSession(Date.now()) })],
  ] as const)("in the companion window: %s", async (name, state) => {
    const page = await session.open({ state }, { width: 220, height: 256, companion: true });
    const art = page.locator("svg.companion-art");
    await art.waitFor();
    await imagesLoaded(page);
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe("rgba(0, 0, 0, 0)");
    expect((await matchSnapshot(page, art, `companion-${name}`)).mismatch).toBe("");
  });
});
