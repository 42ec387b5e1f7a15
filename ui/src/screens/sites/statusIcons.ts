// Icons of the extension status line and the guide's copy buttons.
import checkCircleFill from "@phosphor-icons/core/assets/fill/check-circle-fill.svg?raw";
import warningCircleFill from "@phosphor-icons/core/assets/fill/warning-circle-fill.svg?raw";
import check from "@phosphor-icons/core/assets/regular/check.svg?raw";
import copy from "@phosphor-icons/core/assets/regular/copy.svg?raw";
import { makeIcon } from "../../icons";

export const CheckCircleFillIcon = /*#__PURE__*/ makeIcon(checkCircleFill);
export const WarningCircleFillIcon = /*#__PURE__*/ makeIcon(warningCircleFill);
export const CheckIcon = /*#__PURE__*/ makeIcon(check);
export const CopyIcon = /*#__PURE__*/ makeIcon(copy);
