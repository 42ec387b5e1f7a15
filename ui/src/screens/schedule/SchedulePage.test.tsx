import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api";
import { TextProvider } from "../../i18n";
import type { AppState } from "../../state";
import { makeProfile, makeState } from "../../test/fixtures";
import { SchedulePage } from "./SchedulePage";

const profiles = [makeProfile(), makeProfile({ id: "p2", name: "Ders" })];

const show = (state: AppState, setState = vi.fn()) => {
  render(
    <TextProvider language="en">
      <SchedulePage state={state} setState={setState} />
    </TextProvider>,
  );
  return setState;
};
const pressed = () => screen.getAllByRole("button", { pressed: true }).map((b) => b.textContent);
const setTime = (label: string, value: string) => fireEvent.input(screen.getByLabelText(label), { target: { value } });

describe("schedule form", () => {
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  it("starts on Monday to Friday, 09:00 to 17:00 and the active profile", () => {
    show(makeState({ settings: { profiles, activeProfile: "p2" } }));
    expect(pressed()).toEqual(["Mon", "Tue", "Wed", "Thu", "Fri"]);
    expect((screen.getByLabelText("From") as HTMLInputElement).value).toBe("09:00");
    expect((screen.getByLabelText("To") as HTMLInputElement).value).toBe("17:00");
    expect((screen.getByLabelText("Profile") as HTMLSelectElement).value).toBe("p2");
  });

  it("sends the days ascending whatever order they were chosen in", async () => {
    const add = vi.spyOn(api, "addSchedule").mockResolvedValue(makeState());
    show(makeState({ settings: { profiles } }));
    for (const day of ["Mon", "Tue", "Wed", "Thu", "Fri", "Sun", "Wed"]) fireEvent.click(screen.getByText(day));
    expect(pressed()).toEqual(["Wed", "Sun"]);
    await act(async () => {
      fireEvent.click(screen.getByText("Add rule"));
    });
    expect(add).toHaveBeenCalledWith("", [2, 6], "09:00", "17:00", "default");
  });

  it.each([
    ["22:00", "02:00", true],
    ["09:00", "09:00", false],
    ["09:00", "17:00", false],
  ])("from %s to %s shows the overnight note: %s", (start, end, note) => {
    show(makeState());
    setTime("From", start);
    setTime("To", end);
    expect(screen.queryByText(/runs past midnight and ends/) !== null).toBe(note);
  });
});

describe("schedule list", () => {
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  const rule = (start: string, end: string) => ({
    id: "r1",
    name: "Night",
    days: [5, 6],
    start,
    end,
    profileId: "p2",
    enabled: true,
  });

  it.each([
    ["22:00", "02:00", "Sat, Sun\u00a0 |\u00a0 22:00 - 02:00 (next day)\u00a0 |\u00a0 Ders"],
    ["09:00", "09:00", "Sat, Sun\u00a0 |\u00a0 09:00 - 09:00 (next day)\u00a0 |\u00a0 Ders"],
    ["09:00", "17:00", "Sat, Sun\u00a0 |\u00a0 09:00 - 17:00\u00a0 |\u00a0 Ders"],
  ])("a rule from %s to %s reads %j", (start, end, line) => {
    show(makeState({ settings: { profiles, schedules: [rule(start, end)] } }));
    expect(screen.getByText("Night").nextElementSibling?.textContent).toBe(line);
  });

  it("shows a refusal at the end of the page and keeps the switch as it was", async () => {
    const refusal = "Strict mode: schedule rules can't be turned off during a session";
    vi.spyOn(api, "setScheduleEnabled").mockRejectedValue(refusal);
    const setState = show(makeState({ settings: { profiles, schedules: [rule("09:00", "17:00")] } }));
    await act(async () => {
      fireEvent.click(screen.getByRole("switch", { name: "Night" }));
    });
    expect(screen.getByRole("alert").textContent).toBe(refusal);
    expect(screen.getByRole("switch", { name: "Night" }).getAttribute("aria-checked")).toBe("true");
    expect(setState).not.toHaveBeenCalled();
  });
});
