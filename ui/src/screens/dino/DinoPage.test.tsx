import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api";
import { TextProvider } from "../../i18n";
import type { AppState } from "../../state";
import { makeState } from "../../test/fixtures";
import { DinoPage } from "./DinoPage";
import { slotItems } from "./WardrobeSection";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// A few unlocked items keep the page light: every card draws the whole figure.
const fewItems = new Set(["beanie", "crown", "sunglasses", "scarf", "hoodie"]);
const unlockedAll = (state: AppState): AppState => ({
  ...state,
  pet: { ...state.pet, items: state.pet.items.filter((item) => fewItems.has(item.id)).map((item) => ({ ...item, unlocked: true })) },
});

const hatched = (overrides: Parameters<typeof makeState>[0] = {}) =>
  unlockedAll(
    makeState({
      ...overrides,
      settings: { language: "en", dinoSeenLevel: 2, ...overrides.settings },
      dino: { stage: "hatchling", level: 2, totalFocusMin: 70, nextLevelMin: 100, progress: 0.4, name: "Rex", ...overrides.dino },
    }),
  );

function show(state: AppState) {
  const setState = vi.fn();
  const view = (current: AppState) => (
    <TextProvider language="en">
      <DinoPage state={current} setState={setState} />
    </TextProvider>
  );
  const result = render(view(state));
  return { ...result, setState, rerender: (next: AppState) => result.rerender(view(next)) };
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
const rename = () => screen.getByRole("button", { name: "Rename" });
const renameField = () => screen.getByRole("textbox", { name: "Rename" }) as HTMLInputElement;
const card = (item: string) => screen.getByRole("button", { name: `Try ${item} on your dino` }).closest(".item-card")!;

describe("pet page", () => {
  it("shows the level out of the maximum, the minutes to the next level and the progress", () => {
    show(hatched());
    expect(document.querySelector(".level-big")!.textContent).toBe("Level 2 / 12");
    const bar = screen.getByRole("progressbar", { name: "30 min to Level 3" });
    expect(bar.getAttribute("aria-valuenow")).toBe("40");
    expect((bar.firstElementChild as HTMLElement).style.width).toBe("40%");
  });

  it("at the top level says so and fills the bar", () => {
    show(hatched({ dino: { level: 12, nextLevelMin: null, progress: 1 } }));
    expect(screen.getByRole("progressbar", { name: "You are at the top level" }).getAttribute("aria-valuenow")).toBe("100");
  });

  it("as an egg: no maximum, the minutes to hatch, every item locked at level 1, and previews leave the egg alone", () => {
    const { container } = show(makeState({ settings: { language: "en" }, dino: { totalFocusMin: 10 } }));
    expect(container.querySelector(".level-big")!.textContent).toBe("Egg");
    expect(screen.getByText("Focus 15 more min to hatch.")).toBeTruthy();
    const cards = [...container.querySelectorAll(".item-card")];
    expect(cards).toHaveLength(23);
    expect(cards.every((c) => c.classList.contains("locked") && c.textContent!.endsWith("Unlocks at Level 1"))).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Try Crown on your dino" }));
    expect(container.querySelector(".dino-card-stage .egg")).not.toBeNull();
    expect(container.querySelector(".dino-card-stage .dino")).toBeNull();
    expect(container.querySelector(".try-tag")!.textContent).toBe("Preview: Crown");
  });

  it("renames once with Enter followed by the field's blur, trimming the name", async () => {
    const setName = vi.spyOn(api, "setDinoName").mockResolvedValue(hatched({ dino: { name: "Spike" } }));
    const { setState } = show(hatched());
    fireEvent.click(rename());
    expect(document.activeElement).toBe(renameField());
    expect(renameField().value).toBe("Rex");
    expect(renameField().maxLength).toBe(20);
    fireEvent.input(renameField(), { target: { value: "  Spike " } });
    const field = renameField();
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    await flush();
    expect(setName).toHaveBeenCalledExactlyOnceWith("Spike");
    expect(setState).toHaveBeenCalledOnce();
  });

  it.each([
    ["the same name", "Rex", "Enter"],
    ["blanks", "   ", "blur"],
    ["anything, on Escape", "Spike", "Escape"],
  ])("sends nothing for %s and shows the name again", (_, typed, how) => {
    const setName = vi.spyOn(api, "setDinoName");
    show(hatched());
    fireEvent.click(rename());
    fireEvent.input(renameField(), { target: { value: typed } });
    if (how === "blur") fireEvent.blur(renameField());
    else fireEvent.keyDown(renameField(), { key: how });
    expect(setName).not.toHaveBeenCalled();
    expect(document.querySelector(".dino-name")!.textContent).toBe("Rex");
    fireEvent.click(rename());
    expect(renameField().value).toBe("Rex");
  });

  it("shows a refused command's message under the card and clears it with the next one", async () => {
    vi.spyOn(api, "setDinoColor").mockRejectedValueOnce(new Error("Bilinmeyen renk")).mockResolvedValue(hatched());
    show(hatched());
    fireEvent.click(screen.getByRole("radio", { name: "Purple" }));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Bilinmeyen renk");
    expect(screen.getByRole("alert").previousElementSibling!.classList.contains("dino-card")).toBe(true);
    fireEvent.click(screen.getByRole("radio", { name: "Purple" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("offers the eight colours in order, the current one checked", async () => {
    const setColor = vi.spyOn(api, "setDinoColor").mockResolvedValue(hatched());
    show(hatched({ pet: { color: "teal" } }));
    const group = screen.getByRole("radiogroup", { name: "Color" });
    const swatches = within(group).getAllByRole("radio");
    expect(swatches.map((s) => s.getAttribute("aria-label"))).toEqual(["Blue", "Teal", "Green", "Yellow", "Orange", "Red", "Pink", "Purple"]);
    expect(swatches.map((s) => s.getAttribute("aria-checked"))).toEqual(["false", "true", "false", "false", "false", "false", "false", "false"]);
    expect(swatches[1]!.classList.contains("on")).toBe(true);
    expect(swatches[5]!.getAttribute("title")).toBe("Red");
    expect((swatches[5] as HTMLElement).style.background).toMatch(/hsl\(0,? 58%,? 54%\)|rgb\(/);
    fireEvent.click(swatches[5]!);
    await flush();
    expect(setColor).toHaveBeenCalledExactlyOnceWith("red");
  });

  it("previews an item in place of the worn one, and ends the preview on a second click or on wearing", async () => {
    const equip = vi.spyOn(api, "equipItem").mockResolvedValue(hatched({ pet: { equipped: { head: "beanie" } } }));
    const { container } = show(hatched({ pet: { equipped: { head: "crown" } } }));
    const worn = () => [...container.querySelectorAll(".dino-card-stage .dino")].length;
    expect(worn()).toBe(1);
    expect(card("Crown").classList.contains("worn")).toBe(true);
    expect(card("Crown").textContent).toContain("Worn");
    const thumb = screen.getByRole("button", { name: "Try Beanie on your dino" });
    fireEvent.click(thumb);
    expect(thumb.getAttribute("aria-pressed")).toBe("true");
    expect(card("Beanie").classList.contains("on")).toBe(true);
    expect(container.querySelector(".try-tag")!.textContent).toBe("Preview: Beanie");
    fireEvent.click(thumb);
    expect(container.querySelector(".try-tag")).toBeNull();
    fireEvent.click(thumb);
    fireEvent.click(within(card("Beanie") as HTMLElement).getByRole("button", { name: "Wear" }));
    expect(container.querySelector(".try-tag")).toBeNull();
    await flush();
    expect(equip).toHaveBeenCalledExactlyOnceWith("beanie");
  });

  it("takes a slot's item off, and lists each slot's items by level in catalogue order", async () => {
    const unequip = vi.spyOn(api, "unequipItem").mockResolvedValue(hatched());
    show(hatched({ pet: { equipped: { neck: "scarf" } } }));
    expect(screen.getAllByRole("button", { name: "Take off" })).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Take off" }));
    await flush();
    expect(unequip).toHaveBeenCalledExactlyOnceWith("neck");
    const items = [
      { id: "b", slot: "head", level: 3, unlocked: true, equipped: false },
      { id: "a", slot: "head", level: 1, unlocked: true, equipped: false },
      { id: "c", slot: "head", level: 3, unlocked: true, equipped: false },
      { id: "d", slot: "face", level: 1, unlocked: true, equipped: false },
    ] as const;
    expect(slotItems(items, "head").map((item) => item.id)).toEqual(["a", "b", "c"]);
    expect(screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent)).toEqual(["Color", "Head", "Face", "Neck", "Body"]);
  });
});
