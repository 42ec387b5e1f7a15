import { cleanup, render, screen } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";
import { TextProvider, useText } from ".";

function Title() {
  const t = useText();
  return <p>{t("home.title")}</p>;
}

describe("TextProvider", () => {
  afterEach(cleanup);

  it("gives Turkish texts without a provider", () => {
    render(<Title />);
    expect(screen.getByText("Quor oturumu")).toBeTruthy();
  });

  it("gives the texts of its language and follows a change of language", () => {
    const { rerender } = render(
      <TextProvider language="en">
        <Title />
      </TextProvider>,
    );
    expect(screen.getByText("Focus session")).toBeTruthy();
    rerender(
      <TextProvider language="tr">
        <Title />
      </TextProvider>,
    );
    expect(screen.getByText("Quor oturumu")).toBeTruthy();
  });

  it("gives Turkish texts for an unknown language", () => {
    render(
      <TextProvider language="de">
        <Title />
      </TextProvider>,
    );
    expect(screen.getByText("Quor oturumu")).toBeTruthy();
  });
});
