import { cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { FocusRing } from "./FocusRing";
import { PageHeader } from "./PageHeader";
import { SegmentedControl } from "./SegmentedControl";
import { ToggleSwitch } from "./ToggleSwitch";

afterEach(cleanup);

describe("ToggleSwitch", () => {
  it.each([true, false])("checked %s: a switch button whose click asks for the opposite", (checked) => {
    const onChange = vi.fn();
    render(<ToggleSwitch checked={checked} onChange={onChange} label="Sıkı mod" />);
    const button = screen.getByRole("switch", { name: "Sıkı mod" });
    expect(button.getAttribute("type")).toBe("button");
    expect(button.className).toBe("switch");
    expect(button.getAttribute("aria-checked")).toBe(String(checked));
    expect(button.querySelectorAll(".knob")).toHaveLength(1);
    expect(button.querySelector(".knob")!.childNodes).toHaveLength(0);

    fireEvent.click(button);
    expect(onChange).toHaveBeenCalledExactlyOnceWith(!checked);
    // The owner did not pass a new value back, so the switch still shows the old one.
    expect(button.getAttribute("aria-checked")).toBe(String(checked));
  });
});

describe("SegmentedControl", () => {
  const lengths = [
    { value: 25, label: "25 dk" },
    { value: 50, label: "50 dk" },
    { value: "custom", label: "Özel" },
  ] as const;

  const radios = () => screen.getAllByRole("radio");
  const chosen = () => radios().map((radio) => [radio.getAttribute("aria-checked"), radio.className]);

  it("draws one radio button per option, in order, marking the chosen one only", () => {
    render(<SegmentedControl<25 | 50 | "custom"> value={50} options={lengths} onChange={() => {}} label="Süre" />);
    const group = screen.getByRole("radiogroup", { name: "Süre" });
    expect(group.className).toBe("segmented");
    expect(radios().map((radio) => radio.textContent)).toEqual(["25 dk", "50 dk", "Özel"]);
    expect(radios().every((radio) => radio.getAttribute("type") === "button")).toBe(true);
    expect(chosen()).toEqual([
      ["false", ""],
      ["true", "on"],
      ["false", ""],
    ]);
  });

  it.each([
    ["a value that matches no option", 90],
    ["a number given as text", "25"],
  ])("marks no option for %s", (_, value) => {
    render(<SegmentedControl<string | number> value={value} options={lengths} onChange={() => {}} label="Süre" />);
    expect(chosen().every(([checked, className]) => checked === "false" && className === "")).toBe(true);
  });

  it("reports the clicked option's value, also when it is already chosen", () => {
    const onChange = vi.fn();
    render(<SegmentedControl<25 | 50 | "custom"> value={25} options={lengths} onChange={onChange} label="Süre" />);
    fireEvent.click(screen.getByRole("radio", { name: "Özel" }));
    fireEvent.click(screen.getByRole("radio", { name: "25 dk" }));
    expect(onChange.mock.calls).toEqual([["custom"], [25]]);
  });
});

describe("FocusRing", () => {
  const circumference = 2 * Math.PI * 118;
  const offsetOf = (container: Element) =>
    Number(container.querySelector("circle.arc")!.getAttribute("stroke-dashoffset"));

  it.each([
    [1, 0],
    [0.25, 0.75],
    [0.5, 0.5],
    [0, 1],
    [1.7, 0],
    [-0.3, 1],
  ])("fraction %d leaves %d of the circumference undrawn", (fraction, undrawn) => {
    const { container } = render(<FocusRing fraction={fraction} tone="focus" />);
    expect(offsetOf(container)).toBeCloseTo(circumference * undrawn, 6);
  });

  it("draws a hidden 260-unit ring of track and arc, the arc starting at twelve o'clock, under its children", () => {
    const { container } = render(
      <FocusRing fraction={0.5} tone="break">
        <span>12:00</span>
      </FocusRing>,
    );
    const ring = container.firstElementChild!;
    expect(ring.className).toBe("ring break");
    const svg = ring.querySelector("svg")!;
    expect(svg.getAttribute("viewBox")).toBe("0 0 260 260");
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    const circles = [...svg.querySelectorAll("circle")];
    expect(circles.map((circle) => circle.getAttribute("class"))).toEqual(["track", "arc"]);
    for (const circle of circles)
      expect(["cx", "cy", "r"].map((name) => circle.getAttribute(name))).toEqual(["130", "130", "118"]);
    const arc = circles[1];
    expect(Number(arc.getAttribute("stroke-dasharray"))).toBeCloseTo(741.42, 2);
    expect(arc.getAttribute("transform")).toBe("rotate(-90 130 130)");
    expect(ring.querySelector(".ring-inner")!.textContent).toBe("12:00");
  });
});

describe("PageHeader", () => {
  it("shows the title as a first-level heading and the subtitle as a muted paragraph", () => {
    const { container } = render(<PageHeader title="Siteler" subtitle="Engellenecek siteler." />);
    const header = container.querySelector("header.page-head")!;
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Siteler");
    expect(header.querySelector("p.muted")!.textContent).toBe("Engellenecek siteler.");
  });

  it.each([undefined, ""])("leaves the paragraph out for subtitle %j", (subtitle) => {
    const { container } = render(<PageHeader title="İstatistikler" subtitle={subtitle} />);
    expect(container.querySelector("header.page-head")!.querySelectorAll("p")).toHaveLength(0);
  });
});
