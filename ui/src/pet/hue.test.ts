// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { applyDinoHue, currentDinoHue, dinoColors, onDinoHue, swatchHue } from "./hue";

const rootHue = () => document.documentElement.style.getPropertyValue("--dino-hue");

describe("pet colour", () => {
  afterEach(() => applyDinoHue("blue"));

  it.each([
    ["blue", "0deg", 200],
    ["teal", "-30deg", 170],
    ["green", "-80deg", 120],
    ["yellow", "-150deg", 50],
    ["orange", "-175deg", 25],
    ["red", "160deg", 0],
    ["pink", "130deg", 330],
    ["purple", "70deg", 270],
    ["gold", "0deg", 200],
    ["Blue", "0deg", 200],
    ["toString", "0deg", 200],
    [undefined, "0deg", 200],
    [null, "0deg", 200],
  ])("%s turns the skin by %s with swatch hue %i", (color, hue, swatch) => {
    applyDinoHue("pink");
    applyDinoHue(color);
    expect(rootHue()).toBe(hue);
    expect(currentDinoHue()).toBe(parseInt(hue, 10));
    expect(swatchHue(color)).toBe(swatch);
  });

  it("lists the eight colours in swatch order", () => {
    expect(dinoColors).toEqual(["blue", "teal", "green", "yellow", "orange", "red", "pink", "purple"]);
  });

  it("tells listeners of a new turn until removed", () => {
    const seen: number[] = [];
    const remove = onDinoHue((degrees) => seen.push(degrees));
    applyDinoHue("red");
    applyDinoHue("red");
    applyDinoHue("green");
    remove();
    applyDinoHue("teal");
    expect(seen).toEqual([160, -80]);
  });
});
