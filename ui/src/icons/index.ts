// The icons of the page, one module each (regular outline, or filled where
// a screen asks for the filled form).
import calendarBlank from "@phosphor-icons/core/assets/regular/calendar-blank.svg?raw";
import chartBar from "@phosphor-icons/core/assets/regular/chart-bar.svg?raw";
import egg from "@phosphor-icons/core/assets/regular/egg.svg?raw";
import eggFill from "@phosphor-icons/core/assets/fill/egg-fill.svg?raw";
import gearSix from "@phosphor-icons/core/assets/regular/gear-six.svg?raw";
import globe from "@phosphor-icons/core/assets/regular/globe.svg?raw";
import house from "@phosphor-icons/core/assets/regular/house.svg?raw";
import prohibit from "@phosphor-icons/core/assets/regular/prohibit.svg?raw";
import puzzlePieceFill from "@phosphor-icons/core/assets/fill/puzzle-piece-fill.svg?raw";
import starFill from "@phosphor-icons/core/assets/fill/star-fill.svg?raw";
import { makeIcon } from "./makeIcon";

export { makeIcon, type Icon, type IconProps } from "./makeIcon";

export const HouseIcon = /*#__PURE__*/ makeIcon(house);
export const EggIcon = /*#__PURE__*/ makeIcon(egg);
export const ProhibitIcon = /*#__PURE__*/ makeIcon(prohibit);
export const GlobeIcon = /*#__PURE__*/ makeIcon(globe);
export const CalendarBlankIcon = /*#__PURE__*/ makeIcon(calendarBlank);
export const ChartBarIcon = /*#__PURE__*/ makeIcon(chartBar);
export const GearSixIcon = /*#__PURE__*/ makeIcon(gearSix);
export const EggFillIcon = /*#__PURE__*/ makeIcon(eggFill);
export const StarFillIcon = /*#__PURE__*/ makeIcon(starFill);
export const PuzzlePieceFillIcon = /*#__PURE__*/ makeIcon(puzzlePieceFill);
