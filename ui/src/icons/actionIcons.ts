// Icons of the list and form actions (remove, add), shared by the block-list
// and schedule screens.
import plus from "@phosphor-icons/core/assets/regular/plus.svg?raw";
import trash from "@phosphor-icons/core/assets/regular/trash.svg?raw";
import { makeIcon } from "./makeIcon";

export const TrashIcon = /*#__PURE__*/ makeIcon(trash);
export const PlusIcon = /*#__PURE__*/ makeIcon(plus);
