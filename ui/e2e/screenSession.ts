// Opens the built page on one screen of the main layout, with a fake native
// side, for the screens' flows; collects script errors and failed loads.
import type { Page } from "playwright-core";
import type { FakeNativeConfig } from "../src/test/fakeNative";
import { type PetSession, startPetSession } from "./petSession";

export interface ScreenSession extends Omit<PetSession, "open"> {
  open(config: FakeNativeConfig, navLabel: string, options?: { dark?: boolean }): Promise<Page>;
}

export async function startScreenSession(): Promise<ScreenSession> {
  const session = await startPetSession();
  return {
    ...session,
    open: (config, navLabel, options = {}) => session.open(config, { nav: navLabel, dark: options.dark, clipboard: true }),
  };
}

/** Settles the oldest held call of `name` with `value` (or rejects it with the text). */
export function settleHeld(page: Page, name: string, value: unknown, refuse = false): Promise<void> {
  return page.evaluate(
    ([command, answer, reject]) => {
      const fake = (window as unknown as { __vxFake: { held: { name: string; resolve(v: unknown): void; reject(v: unknown): void }[] } }).__vxFake;
      const index = fake.held.findIndex((call) => call.name === command);
      const [call] = fake.held.splice(index, 1);
      if (reject) call!.reject(answer);
      else call!.resolve(answer);
    },
    [name, value, refuse] as [string, unknown, boolean],
  );
}
