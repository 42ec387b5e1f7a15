export { formatClock, formatDuration } from "./format";
export { activeProfileOf, profileLabel } from "./profiles";
export { ToggleSwitch } from "./ToggleSwitch";
export { SegmentedControl, type SegmentedOption } from "./SegmentedControl";
export { FocusRing, type RingTone } from "./FocusRing";
export { PageHeader } from "./PageHeader";
export { AddForm } from "./AddForm";
export { ErrorLine } from "./ErrorLine";
export { useCommand, type RunCommand } from "./useCommand";
