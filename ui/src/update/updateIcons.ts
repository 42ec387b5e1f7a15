import arrowsClockwiseBold from "@phosphor-icons/core/assets/bold/arrows-clockwise-bold.svg?raw";
import { makeIcon } from "../icons";

export const ArrowsClockwiseBoldIcon = /*#__PURE__*/ makeIcon(arrowsClockwiseBold);
