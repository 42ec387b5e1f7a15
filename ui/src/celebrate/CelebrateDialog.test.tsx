import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { api } from "../api";
import { TextProvider } from "../i18n";
import type { AppState } from "../state";
import { makeState } from "../test/fixtures";
import { CelebrateDialog } from "./CelebrateDialog";
import { celebrationOf, confetti } from "./celebration";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const at = (level: number, seen: number, name = "Dino") =>
  makeState({ settings: { language: "en", dinoSeenLevel: seen }, dino: { level, name, stage: level === 0 ? "egg" : "hatchling" } });

function show(state: AppState) {
  const setState = vi.fn();
  const view = (current: AppState) => (
    <TextProvider language="en">
      <CelebrateDialog state={current} setState={setState} />
    </TextProvider>
  );
  const result = render(view(state));
  return { ...result, setState, rerender: (next: AppState) => result.rerender(view(next)) };
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
const ok = () => screen.getByRole("button", { name: "Awesome" }) as HTMLButtonElement;
const nameField = () => screen.getByLabelText("Dino's name") as HTMLInputElement;

describe("celebration", () => {
  it.each([
    [0, 0, null],
    [1, 0, "hatched"],
    [4, 0, "hatched"],
    [1, 1, null],
    [2, 1, "levelup"],
    [5, 3, "levelup"],
    [3, 5, null],
  ] as const)("level %i, seen %i: %s", (level, seen, kind) => {
    expect(celebrationOf(at(level, seen))).toBe(kind);
  });

  it("scatters 14 confetti pieces over the card in five colours", () => {
    expect(confetti.map((piece) => piece.left)).toEqual([8, 45, 82, 35, 72, 25, 62, 15, 52, 89, 42, 79, 32, 69]);
    expect(confetti[13]).toEqual({ left: 69, delay: expect.closeTo(0.72, 9), colour: "#7cc8e4" });
  });

  it("draws nothing without a level to celebrate", () => {
    const { container } = show(at(2, 2));
    expect(container.innerHTML).toBe("");
  });

  it("hatching: the name field has the focus, confirm waits for a name, and the default name sends only the acknowledgement", async () => {
    const answer = at(1, 1);
    const rename = vi.spyOn(api, "setDinoName");
    const ack = vi.spyOn(api, "ackDinoLevel").mockResolvedValue(answer);
    const { setState, container } = show(at(1, 0));
    expect(screen.getByRole("dialog").getAttribute("aria-labelledby")).toBe("celebrate-title");
    expect(screen.getByText("The egg hatched!")).toBeTruthy();
    expect(container.querySelectorAll(".shell-bits .shell-half, .shell-bits .shell-frag")).toHaveLength(3);
    expect(document.activeElement).toBe(nameField());
    fireEvent.input(nameField(), { target: { value: "   " } });
    expect(ok().disabled).toBe(true);
    fireEvent.input(nameField(), { target: { value: "Dino" } });
    expect(ok().disabled).toBe(false);
    fireEvent.click(ok());
    await flush();
    expect(rename).not.toHaveBeenCalled();
    expect(ack).toHaveBeenCalledExactlyOnceWith(1);
    expect(setState).toHaveBeenCalledExactlyOnceWith(answer);
  });

  it("hatching: Enter confirms even with a blank name, sending no rename", async () => {
    const rename = vi.spyOn(api, "setDinoName");
    const ack = vi.spyOn(api, "ackDinoLevel").mockResolvedValue(at(1, 1));
    show(at(1, 0));
    fireEvent.input(nameField(), { target: { value: "  " } });
    fireEvent.keyDown(nameField(), { key: "Enter" });
    await flush();
    expect(rename).not.toHaveBeenCalled();
    expect(ack).toHaveBeenCalledExactlyOnceWith(1);
  });

  it("hatching: a new name is saved first, trimmed; a refused rename shows its message and skips the acknowledgement", async () => {
    const rename = vi.spyOn(api, "setDinoName").mockRejectedValueOnce(new Error("Name too long")).mockResolvedValue(at(1, 0, "Rex"));
    const ack = vi.spyOn(api, "ackDinoLevel").mockResolvedValue(at(1, 1, "Rex"));
    const { setState } = show(at(1, 0));
    fireEvent.input(nameField(), { target: { value: "  Rex " } });
    fireEvent.click(ok());
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Name too long");
    expect(ack).not.toHaveBeenCalled();
    expect(ok().disabled).toBe(false);
    fireEvent.click(ok());
    await flush();
    expect(rename.mock.calls).toEqual([["Rex"], ["Rex"]]);
    expect(ack).toHaveBeenCalledExactlyOnceWith(1);
    expect(setState).toHaveBeenCalledExactlyOnceWith(at(1, 1, "Rex"));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("level-up: one dialog for the current level, focus on the button, a refusal keeps it open", async () => {
    const ack = vi.spyOn(api, "ackDinoLevel").mockRejectedValueOnce("Kaydedilemedi").mockResolvedValue(at(5, 5));
    const { setState, container } = show(at(5, 3, "Rex"));
    expect(screen.getByText("Level 5!")).toBeTruthy();
    expect(screen.getByText("Rex leveled up. Your focus paid off.")).toBeTruthy();
    expect(screen.queryByLabelText("Dino's name")).toBeNull();
    expect(container.querySelector(".shell-bits")).toBeNull();
    expect(container.querySelector(".pop[data-action=cheer] .dino")).not.toBeNull();
    expect(document.activeElement).toBe(ok());
    fireEvent.click(ok());
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Kaydedilemedi");
    fireEvent.click(ok());
    await flush();
    expect(ack.mock.calls).toEqual([[5], [5]]);
    expect(setState).toHaveBeenCalledExactlyOnceWith(at(5, 5));
  });

  it("is busy while confirming: the button is disabled and a second Enter sends nothing", async () => {
    let finish: (state: AppState) => void = () => {};
    const ack = vi.spyOn(api, "ackDinoLevel").mockReturnValue(new Promise((resolve) => (finish = resolve)));
    show(at(1, 0));
    fireEvent.click(ok());
    await flush();
    expect(ok().disabled).toBe(true);
    fireEvent.keyDown(nameField(), { key: "Enter" });
    await flush();
    expect(ack).toHaveBeenCalledOnce();
    finish(at(1, 1));
    await flush();
    expect(ok().disabled).toBe(false);
  });
});
