import { render } from "preact";
import { AppRoot } from "./AppRoot";
import { CompanionView } from "./CompanionView";
import "./style.css";

const root = document.getElementById("root")!;
if (window.__QUOR_COMPANION__) document.documentElement.classList.add("companion-window");
render(window.__QUOR_COMPANION__ ? <CompanionView /> : <AppRoot />, root);
