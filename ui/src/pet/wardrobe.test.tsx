// @vitest-environment happy-dom
import { cleanup, render } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";
import type { WardrobeSlot } from "../state";
import { DinoRig } from "./DinoRig";
import { backItems } from "./items/backItems";
import { bodyItems } from "./items/bodyItems";
import { faceItems } from "./items/faceItems";
import { headItems } from "./items/headItems";
import { neckItems } from "./items/neckItems";
import { starPoints } from "./items/star";
import { garmentOutline } from "./wardrobe";

afterEach(cleanup);

const catalogue: [string, WardrobeSlot][] = [
  ["glasses_round", "face"], ["glasses_square", "face"], ["sunglasses", "face"], ["cap_basic", "head"],
  ["beanie", "head"], ["headphones", "head"], ["grad_cap", "head"], ["bowtie", "neck"], ["scarf", "neck"],
  ["tee_green", "body"], ["sweater", "body"], ["hoodie", "body"], ["backpack", "back"], ["party_hat", "head"],
  ["witch_hat", "head"], ["crown", "head"], ["star_glasses", "face"], ["mustache", "face"], ["tie", "neck"],
  ["medal", "neck"], ["striped_tee", "body"], ["cape", "back"], ["wings", "back"],
];

function draw(equipped: Partial<Record<WardrobeSlot, string>>) {
  return render(
    <svg>
      <DinoRig mood="happy" equipped={equipped} />
    </svg>,
  ).container;
}

const layer = (root: Element, slot: string) => root.querySelector(`.wear-${slot}`)!;
const drawn = (el: Element | null) => (el ? el.querySelectorAll("path, circle, rect, polygon, ellipse").length : 0);

describe("wardrobe drawings", () => {
  it("has a drawing for each of the 23 items, in its slot's table", () => {
    const tables: Record<WardrobeSlot, object> = { face: faceItems, head: headItems, neck: neckItems, body: bodyItems, back: backItems };
    for (const [id, slot] of catalogue) expect(Object.keys(tables[slot]), id).toContain(id);
    const total = Object.values(tables).reduce((n, table) => n + Object.keys(table).length, 0);
    expect(total).toBe(23);
  });

  it.each(catalogue)("%s is drawn in the %s layer", (id, slot) => {
    const root = draw({ [slot]: id });
    const where = { face: "head", head: "head", neck: "neck", body: "body", back: "back" }[slot];
    expect(drawn(layer(root, where))).toBeGreaterThan(0);
    for (const other of ["head", "neck", "body", "back"].filter((s) => s !== where && !(slot === "back" && s === "body")))
      expect(drawn(layer(root, other)), other).toBe(0);
  });

  it("places head-space items with the head and body-space items with the body", () => {
    const root = draw({ face: "glasses_round", neck: "bowtie", body: "tee_green", back: "wings" });
    expect(layer(root, "head").closest(".head")).not.toBeNull();
    expect(layer(root, "head").parentElement!.getAttribute("transform")).toBe("translate(-49.6 -201.28) scale(0.16)");
    for (const slot of ["neck", "body", "back"]) expect(layer(root, slot).parentElement!.getAttribute("transform")).toBe("translate(-84 -116.48) scale(0.16)");
    expect(layer(root, "body").closest(".body")).not.toBeNull();
    expect(layer(root, "neck").closest(".head")).toBeNull();
  });

  it("draws a hat over glasses", () => {
    const root = draw({ face: "glasses_round", head: "crown" });
    const [glasses, hat] = [...layer(root, "head").children];
    expect(glasses!.querySelector('circle[r="108"]')).not.toBeNull();
    expect(hat!.querySelector('[fill="#f4c542"]')).not.toBeNull();
  });

  it("puts the backpack behind the arms and its straps over the shirt, inside the body's outline and the shirt's hem", () => {
    const root = draw({ body: "hoodie", back: "backpack" });
    const torso = [...root.querySelector(".torso")!.children];
    const order = (el: Element) => torso.findIndex((child) => child.contains(el));
    expect(order(layer(root, "back"))).toBeLessThan(order(root.querySelector(".arms-under")!));
    const clothing = layer(root, "body");
    const worn = clothing.querySelector("g[mask][clip-path]")!;
    const [shirt, straps] = [...worn.children];
    expect(shirt!.querySelector("rect")!.getAttribute("fill")).toBe("#7b84e0");
    expect(straps!.querySelector("path")!.getAttribute("fill")).toBe("#d9573f");
    const mask = clothing.querySelector("mask")!;
    expect(mask.getAttribute("mask-type")).toBe("alpha");
    expect(mask.querySelector("image")!.getAttribute("href")).toMatch(/govde/);
    expect(clothing.querySelector("clipPath path")!.getAttribute("d")).toBe(garmentOutline(494));
  });

  it("trims the cape's collar at the collar's own hem, and draws no clothing layer for nothing worn", () => {
    const caped = draw({ back: "cape" });
    expect(layer(caped, "body").querySelector("clipPath path")!.getAttribute("d")).toContain("L760 462 Q540 502 330 468 L296 440");
    cleanup();
    const bare = draw({});
    expect(layer(bare, "body").children).toHaveLength(0);
  });

  it("draws nothing for an id that is not in the wardrobe", () => {
    const root = draw({ head: "top_hat", face: "crown", body: "toString" });
    expect(drawn(layer(root, "head")) + drawn(layer(root, "body"))).toBe(0);
  });

  it("builds stars from their first point straight up", () => {
    expect(starPoints(530, 296, 26, 11).split(" ").slice(0, 3)).toEqual(["530.0,270.0", "536.5,287.1", "554.7,288.0"]);
  });
});
