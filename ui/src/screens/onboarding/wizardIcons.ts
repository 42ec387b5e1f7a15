// Icons of the wizard's navigation and its closing step.
import playFill from "@phosphor-icons/core/assets/fill/play-fill.svg?raw";
import arrowLeft from "@phosphor-icons/core/assets/regular/arrow-left.svg?raw";
import arrowRight from "@phosphor-icons/core/assets/regular/arrow-right.svg?raw";
import { makeIcon } from "../../icons";

export const ArrowLeftIcon = /*#__PURE__*/ makeIcon(arrowLeft);
export const ArrowRightIcon = /*#__PURE__*/ makeIcon(arrowRight);
export const PlayFillIcon = /*#__PURE__*/ makeIcon(playFill);
