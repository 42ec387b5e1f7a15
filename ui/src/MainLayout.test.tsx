import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import eggFill from "@phosphor-icons/core/assets/fill/egg-fill.svg?raw";
import starFill from "@phosphor-icons/core/assets/fill/star-fill.svg?raw";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeTranslator, type TextKey, TextProvider } from "./i18n";
import { MainLayout, navItems, type ScreenId } from "./MainLayout";
import type { AppState } from "./state";
import { installFakeNative, uninstallFakeNative, type FakeNative } from "./test/fakeNative";
import { makeAccountStatus, makeState } from "./test/fixtures";

const en = makeTranslator("en");
let fake: FakeNative;

const pass = (ms = 0) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
/** Long enough for the view library's after-paint effects and the screens' first answers. */
const settle = async () => {
  await pass(300);
  await pass();
};
const pathOf = (svg: string) => /<path d="([^"]+)"/.exec(svg)![1];

async function show(state: AppState, account = makeAccountStatus()) {
  fake = installFakeNative(window, { state, account });
  const view = render(
    <TextProvider language="en">
      <MainLayout state={state} setState={() => {}} />
    </TextProvider>,
  );
  await settle();
  return view;
}

beforeEach(() => vi.useFakeTimers());
afterEach(async () => {
  cleanup();
  await vi.advanceTimersByTimeAsync(0);
  vi.useRealTimers();
  vi.restoreAllMocks();
  uninstallFakeNative(window);
});

describe("MainLayout navigation", () => {
  it("lists the seven entries in order, starting on home", async () => {
    const { container } = await show(makeState());
    const items = [...container.querySelectorAll("nav .nav-item")];
    expect(navItems.map((item) => item.id)).toEqual(["home", "dino", "apps", "sites", "calendar", "stats", "settings"]);
    expect(items.map((item) => item.textContent)).toEqual(navItems.map((item) => en(`nav.${item.id}`)));
    expect(container.querySelector("nav")?.getAttribute("aria-label")).toBe("Ana menü");
    for (const item of items) expect(item.querySelector("svg")?.getAttribute("width")).toBe("20");
    expect(items.map((item) => item.classList.contains("on"))).toEqual([true, false, false, false, false, false, false]);
    expect(items[0]!.getAttribute("aria-current")).toBe("page");
    expect(items.filter((item) => item.hasAttribute("aria-current"))).toHaveLength(1);
    expect(container.querySelector("main.content h1")?.textContent).toBe(en("home.title"));
  });

  it("makes a clicked entry current and shows its screen", async () => {
    const { container } = await show(makeState());
    const titles: Record<string, TextKey> = {
      home: "home.title",
      dino: "dinoPage.title",
      apps: "apps.title",
      sites: "sites.title",
      calendar: "calendar.title",
      stats: "stats.title",
      settings: "settings.title",
    };
    const items = [...container.querySelectorAll<HTMLButtonElement>("nav .nav-item")];
    for (const [i, item] of items.entries()) {
      item.click();
      await settle();
      expect(container.querySelector(".nav-item.on")).toBe(item);
      expect(container.querySelector("[aria-current=page]")).toBe(item);
      // A screen may draw its header only once its first answer is in.
      const title = () => container.querySelector("main.content h1")?.textContent;
      for (let wait = 0; wait < 20 && title() !== en(titles[navItems[i]!.id]!); wait++) await pass(100);
      expect(title()).toBe(en(titles[navItems[i]!.id]!));
    }
  });

  it("re-creates the screen when the user leaves it and comes back", async () => {
    const { container } = await show(makeState());
    const before = container.querySelector("main.content h1");
    const items = container.querySelectorAll<HTMLButtonElement>("nav .nav-item");
    items[5]!.click();
    await pass();
    items[0]!.click();
    await pass();
    const after = container.querySelector("main.content h1");
    expect(after?.textContent).toBe(before?.textContent);
    expect(after).not.toBe(before);
    expect(before?.isConnected).toBe(false);
  });
});

describe("MainLayout sidebar footer", () => {
  it.each([
    [0, en("side.egg"), eggFill],
    [3, en("side.level", { n: 3 }), starFill],
  ])("at level %i the pill reads %s with its icon", async (level, text, icon) => {
    const { container } = await show(makeState({ dino: { level } }));
    const pill = container.querySelector<HTMLButtonElement>("button.level-pill")!;
    expect(pill.textContent).toBe(text);
    expect(pill.getAttribute("aria-label")).toBe(text);
    const svg = pill.querySelector("svg")!;
    expect(svg.getAttribute("width")).toBe("16");
    expect(svg.innerHTML).toContain(pathOf(icon));
    pill.click();
    await pass();
    expect(container.querySelector(".nav-item.on")?.textContent).toBe(en("nav.dino"));
  });

  it("offers the store button and says not connected while no extension is connected", async () => {
    const { container } = await show(makeState());
    const store = container.querySelector<HTMLButtonElement>(".side-foot button.side-ext")!;
    expect(store.textContent).toBe(en("ext.store"));
    expect(store.querySelector("svg")?.getAttribute("width")).toBe("18");
    const line = container.querySelector(".side-foot > p:last-child")!;
    expect(line.textContent).toBe(en("side.ext.off"));
    expect(line.classList.contains("muted")).toBe(true);

    store.click();
    await pass();
    const [open] = fake.callsOf("plugin:opener|open_url");
    expect(open?.args.url).toMatch(/^https:\/\//);
  });

  it("drops the store button and says connected with one extension", async () => {
    const { container } = await show(
      makeState({ bridge: { connections: [{ browser: "Chromium", lastSeenMs: 1 }] } }),
    );
    expect(container.querySelector(".side-ext")).toBeNull();
    const line = container.querySelector(".side-foot > p:last-child")!;
    expect(line.textContent).toBe(en("side.ext.on"));
    expect(line.classList.contains("ok-text")).toBe(true);
  });

  it("ignores a failed open of the store listing", async () => {
    const { container } = await show(makeState());
    fake.rejectWith("plugin:opener|open_url", "refused");
    container.querySelector<HTMLButtonElement>(".side-ext")!.click();
    await pass();
    expect(container.querySelector(".error")).toBeNull();
  });
});

describe("SidebarAccount", () => {
  it.each([
    [makeAccountStatus({ enabled: false }), "box"],
    [makeAccountStatus(), "box"],
    [makeAccountStatus({ email: "ada@example.com" }), "ada@example.com|"],
    [makeAccountStatus({ email: "ada@example.com", name: "Ada" }), "Ada|ada@example.com"],
  ])("shows %o as %s", async (status, shown) => {
    const { container } = await show(makeState(), status);
    if (shown === "box") {
      expect(container.querySelector(".side-account-box .btn.side-signin")?.textContent).toBe(
        en("side.account.signIn"),
      );
      expect(container.querySelector(".side-account")).toBeNull();
    } else {
      const [main, sub] = shown.split("|");
      const button = container.querySelector(".side-account")!;
      expect(button.querySelector(".side-email")?.textContent).toBe(main);
      expect(button.querySelector(".side-sub")?.textContent ?? "").toBe(sub);
    }
  });

  it("shows nothing when the status call fails", async () => {
    fake = installFakeNative(window, { state: makeState(), reject: { account_status: "x" } });
    const { container } = render(<MainLayout state={makeState()} setState={() => {}} />);
    await pass();
    expect(container.querySelector(".side-account, .side-account-box")).toBeNull();
  });

  it("asks again on account:changed, and stops asking once the layout is gone", async () => {
    const { container, unmount } = await show(makeState());
    expect(fake.callsOf("account_status")).toHaveLength(1);
    fake.answerWith("account_status", makeAccountStatus({ email: "ada@example.com" }));
    window.dispatchEvent(new Event("account:changed"));
    await pass();
    expect(container.querySelector(".side-email")?.textContent).toBe("ada@example.com");
    unmount();
    await pass(100); // the view library runs effect clean-ups after the next frame
    window.dispatchEvent(new Event("account:changed"));
    await pass();
    expect(fake.callsOf("account_status")).toHaveLength(2);
  });

  it("shows the account signed in when the sign-in is answered after the settings were left", async () => {
    const { container } = await show(makeState());
    const open = (id: ScreenId) =>
      [...container.querySelectorAll<HTMLButtonElement>("nav .nav-item")].find((item) => item.textContent === en(`nav.${id}`))!.click();
    open("settings");
    await settle();
    fireEvent.input(screen.getByLabelText(en("account.email")), { target: { value: "ada@example.com" } });
    fireEvent.input(screen.getByLabelText(en("account.password")), { target: { value: "secret" } });
    fake.hold("account_sign_in");
    fireEvent.submit(document.querySelector("form.account-form")!);
    await pass();
    open("home");
    await settle();
    expect(document.getElementById("hesap")).toBeNull();

    const signedIn = makeAccountStatus({ email: "ada@example.com" });
    fake.answerWith("account_status", signedIn);
    fake.held[0]!.resolve(signedIn);
    await settle();
    expect(container.querySelector(".side-email")?.textContent).toBe("ada@example.com");
    expect(container.querySelector(".side-account-box")).toBeNull();
  });

  it("opens the settings and scrolls to the account section 80 ms later", async () => {
    const { container } = await show(makeState());
    const section = document.createElement("section");
    section.id = "hesap";
    document.body.append(section);
    const scroll = vi.fn();
    section.scrollIntoView = scroll;
    container.querySelector<HTMLButtonElement>(".side-signin")!.click();
    await pass();
    expect(container.querySelector(".nav-item.on")?.textContent).toBe(en("nav.settings"));
    await pass(79);
    expect(scroll).not.toHaveBeenCalled();
    await pass(1);
    expect(scroll).toHaveBeenCalledWith({ block: "start" });
    section.remove();
  });
});
