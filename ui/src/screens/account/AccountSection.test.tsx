import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { accountPages } from "../../addresses";
import { api } from "../../api";
import { TextProvider } from "../../i18n";
import { plugins } from "../../native";
import type { AccountStatus } from "../../state";
import { makeAccountStatus } from "../../test/fixtures";
import { AccountSection } from "./AccountSection";

async function show(status: AccountStatus | Promise<never>) {
  if (status instanceof Promise) vi.spyOn(api, "accountStatus").mockReturnValue(status);
  else vi.spyOn(api, "accountStatus").mockResolvedValue(status);
  const view = render(
    <TextProvider language="en">
      <AccountSection />
    </TextProvider>,
  );
  await act(async () => {});
  return view;
}

const section = () => document.getElementById("hesap");
const lines = () => [...section()!.querySelectorAll("p")].map((p) => `${p.className}|${p.textContent}`);
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.input(field(label), { target: { value } });
const signInButton = () => screen.getByRole("button", { name: /^Sign(ing)? in$/ }) as HTMLButtonElement;

let changes = 0;
const countChange = () => changes++;
beforeEach(() => {
  changes = 0;
  window.addEventListener("account:changed", countChange);
});
afterEach(() => {
  window.removeEventListener("account:changed", countChange);
  cleanup();
  vi.restoreAllMocks();
});

describe("account section: what it shows", () => {
  const desc = "muted|Optional. Every feature of the app works without an account.";
  it.each<[string, Partial<AccountStatus>, string[]]>([
    ["no account service", { enabled: false }, [desc, "muted|The account system is coming soon."]],
    ["signed out", {}, [desc]],
    ["an e-mail only", { email: "ada@example.com" }, [desc, "|Signed in as ada@example.com"]],
    ["a name", { email: "ada@example.com", name: "Ada" }, [desc, "|Signed in as Ada (ada@example.com)"]],
    [
      "an unreachable service",
      { email: "ada@example.com", online: false },
      [desc, "|Signed in as ada@example.com", "small muted|Offline: your account will be checked when the internet is back."],
    ],
    ["a moved progress", { email: "a@b.co", synced: true }, [desc, "|Signed in as a@b.co", "small ok-text|Your progress was moved to your account."]],
    [
      "a failed first sync",
      { email: "a@b.co", synced: false },
      [desc, "|Signed in as a@b.co", "small muted|Couldn't move your progress yet. It will retry on its own when you're online."],
    ],
  ])("%s", async (_, status, expected) => {
    await show(makeAccountStatus(status));
    expect(section()!.querySelector("h2")!.textContent).toBe("Account");
    expect(lines()).toEqual(expected);
    const signedIn = Boolean(status.email);
    expect(document.querySelector("form.account-form") !== null).toBe(status.enabled !== false && !signedIn);
    expect(screen.queryByRole("button", { name: "Sign out" }) !== null).toBe(signedIn);
  });

  it("draws nothing, not even its heading, when the status call fails", async () => {
    const { container } = await show(Promise.reject("x"));
    expect(container.innerHTML).toBe("");
  });

  it("has required e-mail and password fields with their autofill hints", async () => {
    await show(makeAccountStatus());
    expect([field("Email").type, field("Email").required, field("Email").autocomplete]).toEqual(["email", true, "email"]);
    expect([field("Password").type, field("Password").required, field("Password").autocomplete]).toEqual([
      "password",
      true,
      "current-password",
    ]);
  });

  it.each<[string, keyof typeof accountPages]>([
    ["Create an account", "create"],
    ["Forgot your password?", "forgot"],
  ])("%s opens its web page, and a failed open shows nothing", async (name, page) => {
    const open = vi.spyOn(plugins, "openUrl").mockRejectedValue("no browser");
    await show(makeAccountStatus());
    fireEvent.click(screen.getByRole("button", { name }));
    await act(async () => {});
    expect(open).toHaveBeenCalledExactlyOnceWith(accountPages[page]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("the account panel button opens the panel page", async () => {
    const open = vi.spyOn(plugins, "openUrl").mockResolvedValue(null);
    await show(makeAccountStatus({ email: "a@b.co" }));
    fireEvent.click(screen.getByRole("button", { name: "Account panel" }));
    expect(open).toHaveBeenCalledExactlyOnceWith("https://vornelix.app/panel/");
  });
});

describe("account section: signing in and out", () => {
  it("sends the fields as typed, is busy meanwhile, then shows the account and announces it", async () => {
    let answer: (status: AccountStatus) => void = () => {};
    const signIn = vi.spyOn(api, "accountSignIn").mockReturnValue(new Promise((resolve) => (answer = resolve)));
    await show(makeAccountStatus());
    type("Email", "Ada@Example.com");
    type("Password", " pa ss ");
    fireEvent.submit(document.querySelector("form")!);
    expect(signIn).toHaveBeenCalledExactlyOnceWith("Ada@Example.com", " pa ss ");
    expect([signInButton().textContent, signInButton().disabled]).toEqual(["Signing in", true]);
    fireEvent.submit(document.querySelector("form")!);
    expect(signIn).toHaveBeenCalledTimes(1);

    await act(async () => answer(makeAccountStatus({ email: "ada@example.com", synced: true })));
    expect(lines()).toContain("|Signed in as ada@example.com");
    expect(changes).toBe(1);
  });

  it("shows a refusal verbatim and keeps both fields for a correction", async () => {
    vi.spyOn(api, "accountSignIn").mockRejectedValue("E-posta ya da şifre yanlış");
    await show(makeAccountStatus());
    type("Email", "ada@example.com");
    type("Password", "wrong");
    fireEvent.submit(document.querySelector("form")!);
    await act(async () => {});
    expect(screen.getByRole("alert").textContent).toBe("E-posta ya da şifre yanlış");
    expect([field("Email").value, field("Password").value]).toEqual(["ada@example.com", "wrong"]);
    expect([signInButton().textContent, signInButton().disabled]).toEqual(["Sign in", false]);
    expect(changes).toBe(0);
  });

  it("after signing out brings the form back with the e-mail typed before and an empty password", async () => {
    vi.spyOn(api, "accountSignIn").mockResolvedValue(makeAccountStatus({ email: "ada@example.com" }));
    const signOut = vi.spyOn(api, "accountSignOut").mockResolvedValue(makeAccountStatus());
    await show(makeAccountStatus());
    type("Email", "ada@example.com");
    type("Password", "secret");
    fireEvent.submit(document.querySelector("form")!);
    await act(async () => {});
    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    await act(async () => {});
    expect(signOut).toHaveBeenCalledTimes(1);
    expect([field("Email").value, field("Password").value]).toEqual(["ada@example.com", ""]);
    expect(changes).toBe(2);
  });
});
