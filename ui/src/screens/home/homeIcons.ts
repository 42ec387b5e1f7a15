import playFill from "@phosphor-icons/core/assets/fill/play-fill.svg?raw";
import stopFill from "@phosphor-icons/core/assets/fill/stop-fill.svg?raw";
import warning from "@phosphor-icons/core/assets/regular/warning.svg?raw";
import { makeIcon } from "../../icons";

export const WarningIcon = /*#__PURE__*/ makeIcon(warning);
export const StopFillIcon = /*#__PURE__*/ makeIcon(stopFill);
export const PlayFillIcon = /*#__PURE__*/ makeIcon(playFill);
