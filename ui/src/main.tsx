import { render } from "preact";
import { api } from "./api";
import { AppRoot } from "./AppRoot";
import { CompanionView } from "./companion/CompanionView";
import { DinoHueFilter } from "./pet/DinoHueFilter";
import "./style.css";

const root = document.getElementById("root")!;
if (window.__QUOR_COMPANION__) {
  render(
    <>
      <DinoHueFilter />
      <CompanionView />
    </>,
    root,
  );
} else {
  // Asked before the first render, so the answer is on its way while the
  // page builds; the root takes it over.
  const first = api.getState();
  first.catch(() => {});
  render(
    <>
      <DinoHueFilter />
      <AppRoot first={first} />
    </>,
    root,
  );
}
