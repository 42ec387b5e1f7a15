// @vitest-environment happy-dom
import { act, cleanup, render } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";
import { DinoRig, type DinoRigProps } from "./DinoRig";
import { DinoHueFilter } from "./DinoHueFilter";
import { applyDinoHue } from "./hue";
import { tailClip } from "./rig";

afterEach(cleanup);

function draw(props: DinoRigProps) {
  return render(
    <svg>
      <DinoRig {...props} />
    </svg>,
  ).container;
}

const picture = (el: Element | null) => el?.getAttribute("href")?.match(/([a-z-]+)\.webp/)?.[1];

describe("DinoRig", () => {
  it("nests the groups the style sheet animates, each turning about its pivot", () => {
    const root = draw({ mood: "happy" });
    const dino = root.querySelector("g.dino")!;
    expect(dino.querySelector(":scope > g.flip > g.rig")).not.toBeNull();
    const origin = (selector: string) => (root.querySelector(selector) as SVGElement).style.transformOrigin;
    expect(origin(".torso")).toBe("0px -24px");
    expect(origin(".body")).toBe("0px -24px");
    expect(origin(".head")).toBe("0px -97px");
    expect(origin(".leg-l")).toBe("-16.3px -45.8px");
    expect(origin(".leg-r")).toBe("15.7px -45.8px");
    expect(origin(".arm-l")).toBe("-33.6px -89.3px");
    expect(origin(".arm-r")).toBe("33.6px -89.3px");

    const layers = [...root.querySelectorAll(".torso > g")].map((g) => g.getAttribute("class") ?? "");
    expect(layers.filter(Boolean)).toEqual(["arms-back arms-under", "body", "arms-back arms-over", "head", "prop book", "arms-front", "prop pencil", "prop mug", "prop paper", "prop zzz"].filter((c) => c !== "head"));
    const arms = (layer: string) => [...root.querySelectorAll(`.${layer} image`)].map(picture);
    expect(arms("arms-under")).toEqual(["kol-sol", "kol-sag"]);
    expect(arms("arms-over")).toEqual(["kol-sol-ust", "kol-sag-ust"]);
    expect(arms("arms-front")).toEqual(["kol-sol", "kol-sag"]);
  });

  it("places every part picture on its rectangle and marks only the skin", () => {
    const root = draw({ mood: "happy" });
    const rect = (name: string) => {
      const image = [...root.querySelectorAll("image")].find((i) => picture(i) === name)!;
      return ["x", "y", "width", "height"].map((a) => Number(image.getAttribute(a)));
    };
    expect(rect("kafa")).toEqual([-49.6, -201.28, 99.36, 109.44]);
    expect(rect("govde")).toEqual([-84, -116.48, 119.2, 92.48]);
    expect(rect("kol-sol")).toEqual([-57.6, -98.88, 37.12, 56.48]);
    expect(rect("kol-sag-ust")).toEqual([20.8, -98.88, 37.12, 56.48]);
    expect(rect("bacak-sol")).toEqual([-34.4, -61.76, 36.32, 61.76]);
    expect(rect("bacak-sag")).toEqual([-2.4, -61.76, 36.16, 61.76]);
    expect(rect("saskin-agiz")).toEqual([-49.6, -201.28, 99.36, 109.44]);
    const skin = [...root.querySelectorAll("image.skin")].map(picture).sort();
    expect(skin).toEqual(["bacak-sag", "bacak-sol", "bacak-sol", "govde", "kafa", "kol-sag", "kol-sag", "kol-sag-ust", "kol-sol", "kol-sol", "kol-sol-ust"]);
    expect(root.querySelectorAll(".face-l.skin, .prop.skin, .wear .skin")).toHaveLength(0);
  });

  it.each([
    // mood, action, eyes, mouth, blinks
    ["happy", undefined, "normal", "normal", true],
    ["happy", "walk", "normal", "normal", true],
    ["focused", "hop", "quorli", "quorli", true],
    ["sleepy", null, "uykulu", "uykulu", false],
    ["relaxed", undefined, "mutlu-kapali", "mutlu-kapali", false],
    ["sad", undefined, "uzgun", "uzgun", true],
    ["happy", "nap", "mutlu-kapali", "uykulu", false],
    ["sleepy", "read", "normal", "mutlu-kapali", true],
    ["happy", "study", "quorli", "quorli", true],
    ["happy", "cheer", "cok-mutlu", "cok-mutlu", false],
    ["focused", "stretch", "mutlu-kapali", "saskin", false],
    ["happy", "look", "saskin", "uykulu", true],
  ] as const)("mood %s, action %s: eyes %s, mouth %s, blinking %s", (mood, action, eyes, mouth, blinking) => {
    const root = draw({ mood, action });
    const eyeLayers = root.querySelectorAll(".face-l.eyes");
    const mouthLayers = root.querySelectorAll(".face-l.mouth");
    expect(eyeLayers).toHaveLength(7);
    expect(mouthLayers).toHaveLength(7);
    expect([...root.querySelectorAll(".face-l.eyes.on")].map(picture)).toEqual([`${eyes}-goz`]);
    expect([...root.querySelectorAll(".face-l.mouth.on")].map(picture)).toEqual([`${mouth}-agiz`]);
    expect(root.querySelectorAll(".face-l.blinks")).toHaveLength(blinking ? 1 : 0);
    const blink = root.querySelectorAll(".face-l.blink");
    expect(blink).toHaveLength(blinking ? 1 : 0);
    if (blinking) {
      expect(picture(blink[0]!)).toBe("mutlu-kapali-goz");
      expect(blink[0]!.previousElementSibling!.classList.contains("eyes")).toBe(true);
    }
  });

  it("draws the hatchling unstretched: no lift, legs and head at their own size", () => {
    const root = draw({ mood: "happy", stage: "hatchling" });
    const rig = root.querySelector(".rig")!;
    expect(rig.children[0]!.getAttribute("transform")).toBe("scale(1 1)");
    expect(rig.children[1]!.getAttribute("transform")).toBe("translate(0 0)");
    expect(root.querySelector(".head")!.parentElement!.getAttribute("transform")).toBe("translate(0 -97) scale(1) translate(0 97)");
  });

  it("draws the left leg again in front of the tail through a clip of its own", () => {
    const root = draw({ mood: "happy" });
    const clipped = root.querySelector(".torso > g[clip-path]")!;
    const id = clipped.getAttribute("clip-path")!.match(/url\(#(.+)\)/)![1]!;
    expect(id).toMatch(/^tail/);
    const polygon = root.querySelector(`clipPath[id="${id}"] polygon`)!;
    expect(polygon.getAttribute("points")).toBe(tailClip.map((p) => `${p.x},${p.y}`).join(" "));
    expect(tailClip[0]).toEqual({ x: -38.46, y: -49.59 });
    expect(tailClip[7]).toEqual({ x: -38.46, y: -9.74 });
    expect([...clipped.querySelectorAll("g.leg")].map((g) => g.getAttribute("class"))).toEqual(["leg leg-l"]);
  });

  it("gives two figures on one page their own clip and mask ids", () => {
    const root = render(
      <svg>
        <DinoRig mood="happy" equipped={{ body: "hoodie" }} />
        <DinoRig mood="happy" equipped={{ body: "tee_green" }} />
      </svg>,
    ).container;
    const ids = [...root.querySelectorAll("clipPath, mask")].map((e) => e.id);
    expect(ids).toHaveLength(6);
    expect(new Set(ids).size).toBe(6);
    for (const user of root.querySelectorAll("[clip-path], [mask]")) {
      const refs = `${user.getAttribute("clip-path") ?? ""} ${user.getAttribute("mask") ?? ""}`;
      for (const ref of refs.matchAll(/#([^)]+)\)/g)) {
        expect(ids).toContain(ref[1]);
        expect(user.closest(".dino")!.querySelector(`[id="${ref[1]}"]`)).not.toBeNull();
      }
    }
  });

  it("is a plain drawing: its skin points at the document's one dino-hue filter, which follows the pet's colour", () => {
    const figures = render(
      <>
        <DinoHueFilter />
        <svg>
          <DinoRig mood="happy" />
          <DinoRig mood="sad" action="sad" />
        </svg>
      </>,
    ).container;
    expect(figures.querySelectorAll("[id='dino-hue']")).toHaveLength(1);
    expect(figures.querySelectorAll(".dino filter")).toHaveLength(0);
    const matrix = () => figures.querySelector("filter#dino-hue feColorMatrix")!;
    applyDinoHue("blue");
    expect(matrix().getAttribute("type")).toBe("hueRotate");
    act(() => applyDinoHue("purple"));
    expect(matrix().getAttribute("values")).toBe("70");
    act(() => applyDinoHue("orange"));
    expect(matrix().getAttribute("values")).toBe("-175");
    act(() => applyDinoHue("blue"));
    expect(matrix().getAttribute("values")).toBe("0");
  });
});
