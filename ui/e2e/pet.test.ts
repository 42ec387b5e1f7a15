import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { AppState } from "../src/state";
import { makeState } from "../src/test/fixtures";
import { fake, screenshot } from "./browser";
import { callsOf, imagesLoaded, startPetSession, type PetSession } from "./petSession";
import { meanColour } from "./snapshots";

let session: PetSession;
beforeAll(async () => {
  session = await startPetSession();
});
afterAll(() => session?.close());
afterEach(() => session.closePage());

/** A hatched pet at level 2 that has seen its levels, every item unlocked. */
function hatched(overrides: Parameters<typeof makeState>[0] = {}): AppState {
  const state = makeState({
    ...overrides,
    settings: { language: "en", dinoSeenLevel: 2, ...overrides.settings },
    dino: { stage: "hatchling", level: 2, totalFocusMin: 70, nextLevelMin: 100, progress: 0.4, name: "Rex", ...overrides.dino },
  });
  return { ...state, pet: { ...state.pet, items: state.pet.items.map((item) => ({ ...item, unlocked: true })) } };
}

const hue = (page: Page) => page.evaluate(() => document.documentElement.style.getPropertyValue("--dino-hue"));

describe("pet page", () => {
  it("renames with Enter and the blur that follows as one command", async () => {
    const page = await session.open({ state: hatched() }, { nav: "Dino" });
    await fake(page, "answerWith", ["set_dino_name", hatched({ dino: { name: "Spike" } })]);
    await page.getByRole("button", { name: "Rename" }).click();
    const field = page.getByRole("textbox", { name: "Rename" });
    expect(await field.evaluate((input) => input === document.activeElement)).toBe(true);
    await field.fill("  Spike ");
    await field.press("Enter");
    await page.locator("h1").click();
    await expect.poll(() => page.locator(".dino-name").textContent()).toBe("Spike");
    expect(await callsOf(page, "set_dino_name")).toEqual([{ name: "Spike" }]);

    await page.getByRole("button", { name: "Rename" }).click();
    await page.getByRole("textbox", { name: "Rename" }).fill("Whatever");
    await page.getByRole("textbox", { name: "Rename" }).press("Escape");
    expect(await page.locator(".dino-name").textContent()).toBe("Spike");
    expect(await callsOf(page, "set_dino_name")).toHaveLength(1);
    expect(session.problems()).toEqual([]);
  });

  it("changes the colour: the swatch is marked and the skin turns", async () => {
    const page = await session.open({ state: hatched() }, { nav: "Dino" });
    expect(await hue(page)).toBe("0deg");
    await fake(page, "answerWith", ["set_dino_color", hatched({ pet: { color: "purple" } })]);
    await page.getByRole("radio", { name: "Purple" }).click();
    await expect.poll(() => page.getByRole("radio", { name: "Purple" }).getAttribute("aria-checked")).toBe("true");
    expect(await callsOf(page, "set_dino_color")).toEqual([{ color: "purple" }]);
    expect(await hue(page)).toBe("70deg");
    expect(await page.locator("#dino-hue feColorMatrix").first().getAttribute("values")).toBe("70");
  });

  it("keeps one dino-hue filter for the whole page, through which a red pet's skin turns red", async () => {
    // The mean colour of the scene's body picture: the skin is light blue as drawn.
    const bodyColour = async (page: Page) =>
      meanColour(page, await page.locator(".dino-card-stage .actor .body image.skin").screenshot());
    for (const [color, redder] of [["blue", false], ["red", true]] as const) {
      const page = await session.open({ state: hatched({ pet: { color } }) }, { nav: "Dino" });
      await page.locator(".item-grid .dino").first().waitFor();
      expect(await page.locator(".item-grid .dino").count()).toBeGreaterThan(20);
      expect(await page.locator("[id='dino-hue']").count()).toBe(1);
      await imagesLoaded(page);
      const { r, b } = await bodyColour(page);
      expect(r > b).toBe(redder);
    }
  });

  it("previews an item on the pet, then wears it", async () => {
    const page = await session.open({ state: hatched({ pet: { equipped: { head: "beanie" } } }) }, { nav: "Dino" });
    const stage = page.locator(".dino-card-stage");
    expect(await stage.locator(".try-tag").count()).toBe(0);
    const crown = page.getByRole("button", { name: "Try Crown on your dino" });
    await crown.click();
    expect(await stage.locator(".try-tag").textContent()).toBe("Preview: Crown");
    expect(await crown.getAttribute("aria-pressed")).toBe("true");
    await imagesLoaded(page);
    await screenshot(page, "pet-page-preview");

    await fake(page, "answerWith", ["equip_item", hatched({ pet: { equipped: { head: "crown" } } })]);
    await page.locator(".item-card", { has: crown }).getByRole("button", { name: "Wear" }).click();
    await page.locator(".item-card.worn", { has: crown }).waitFor();
    expect(await stage.locator(".try-tag").count()).toBe(0);
    expect(await callsOf(page, "equip_item")).toEqual([{ id: "crown" }]);
    expect(await page.locator(".item-card.worn").count()).toBe(1);

    await fake(page, "answerWith", ["unequip_item", hatched()]);
    await page.getByRole("button", { name: "Take off" }).click();
    await expect.poll(() => page.locator(".item-card.worn").count()).toBe(0);
    expect(await callsOf(page, "unequip_item")).toEqual([{ slot: "head" }]);
    expect(session.problems()).toEqual([]);
  });

  it("shows a refusal's text under the card", async () => {
    const page = await session.open({ state: hatched(), reject: { equip_item: "Bu eşya henüz açılmadı" } }, { nav: "Dino" });
    await page.locator(".item-card", { hasText: "Sunglasses" }).getByRole("button", { name: "Wear" }).click();
    const line = page.locator(".dino-card + .error[role=alert]");
    await line.waitFor();
    expect(await line.textContent()).toBe("Bu eşya henüz açılmadı");
  });
});

describe("celebration", () => {
  it("hatching: names the pet and stores the level as seen", async () => {
    const state = hatched({ settings: { dinoSeenLevel: 0 }, dino: { level: 1, name: "Dino" } });
    const page = await session.open({ state }, { reducedMotion: false });
    const dialog = page.getByRole("dialog", { name: "The egg hatched!" });
    await dialog.waitFor();
    const field = page.locator("#celebrate-name");
    expect(await field.evaluate((input) => input === document.activeElement)).toBe(true);
    expect(await page.locator(".celebrate-card .confetti").count()).toBe(14);
    await page.waitForTimeout(900);
    await imagesLoaded(page);
    await screenshot(page, "celebrate-hatched");

    await field.fill("");
    expect(await page.getByRole("button", { name: "Awesome" }).isDisabled()).toBe(true);
    await fake(page, "answerWith", ["set_dino_name", hatched({ settings: { dinoSeenLevel: 0 }, dino: { level: 1, name: "Pip" } })]);
    await fake(page, "answerWith", ["ack_dino_level", hatched({ settings: { dinoSeenLevel: 1 }, dino: { level: 1, name: "Pip" } })]);
    await field.fill("Pip");
    await field.press("Enter");
    await dialog.waitFor({ state: "detached" });
    expect(await callsOf(page, "set_dino_name")).toEqual([{ name: "Pip" }]);
    expect(await callsOf(page, "ack_dino_level")).toEqual([{ level: 1 }]);
    expect(session.problems()).toEqual([]);
  });

  it("level-up: one dialog for the level reached, over any screen", async () => {
    const state = hatched({ settings: { dinoSeenLevel: 3 }, dino: { level: 5 }, pet: { color: "orange", equipped: { head: "party_hat" } } });
    const page = await session.open({ state }, { reducedMotion: false, dark: true });
    await page.getByRole("dialog", { name: "Level 5!" }).waitFor();
    expect(await page.locator(".celebrate-card .muted").textContent()).toBe("Rex leveled up. Your focus paid off.");
    expect(await page.getByRole("button", { name: "Awesome" }).evaluate((button) => button === document.activeElement)).toBe(true);
    await page.waitForTimeout(900);
    await imagesLoaded(page);
    await screenshot(page, "celebrate-levelup-dark");
    await fake(page, "answerWith", ["ack_dino_level", hatched({ settings: { dinoSeenLevel: 5 }, dino: { level: 5 } })]);
    await page.getByRole("button", { name: "Awesome" }).click();
    await page.getByRole("dialog").waitFor({ state: "detached" });
    expect(await callsOf(page, "ack_dino_level")).toEqual([{ level: 5 }]);
  });
});
