import checkBold from "@phosphor-icons/core/assets/bold/check-bold.svg?raw";
import lockFill from "@phosphor-icons/core/assets/fill/lock-fill.svg?raw";
import pencilSimple from "@phosphor-icons/core/assets/regular/pencil-simple.svg?raw";
import { makeIcon } from "../../icons";

export const CheckBoldIcon = /*#__PURE__*/ makeIcon(checkBold);
export const LockFillIcon = /*#__PURE__*/ makeIcon(lockFill);
export const PencilIcon = /*#__PURE__*/ makeIcon(pencilSimple);
