import { act, cleanup, render } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppIcon } from "./AppIcon";
import { createIconBatcher } from "./iconBatcher";

describe("program icon", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("draws the letter until its batch answers, then the PNG with the page's prefix", async () => {
    const fetch = vi.fn((paths: string[]) => Promise.resolve(Object.fromEntries(paths.map((p) => [p, "iVBOR"]))));
    const batcher = createIconBatcher(fetch);
    const rows = Array.from({ length: 40 }, (_, i) => <AppIcon key={i} path={`/bin/p${i}`} name="krita" batcher={batcher} />);
    const { container } = render(<div>{rows}</div>);
    expect(container.querySelector(".app-icon.ph")?.textContent).toBe("K");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(80);
    });
    expect(fetch).toHaveBeenCalledTimes(1);
    const images = container.querySelectorAll("img.app-icon");
    expect(images).toHaveLength(40);
    expect(images[0].getAttribute("src")).toBe("data:image/png;base64,iVBOR");
    expect(images[0].getAttribute("alt")).toBe("");
  });

  it.each([
    [null, "steam", "S"],
    [null, "", "?"],
    ["/bin/none", "ölçer", "Ö"],
  ])("path %j and name %j keep the placeholder %j", async (path, name, letter) => {
    const fetch = vi.fn(() => Promise.resolve({}));
    const batcher = createIconBatcher(fetch);
    const { container } = render(<AppIcon path={path} name={name} batcher={batcher} />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(80);
    });
    const placeholder = container.querySelector(".app-icon.ph");
    expect(placeholder?.textContent).toBe(letter);
    expect(placeholder?.getAttribute("aria-hidden")).toBe("true");
    expect(fetch).toHaveBeenCalledTimes(path ? 1 : 0);
  });
});
