export { SchedulePage } from "./schedule/SchedulePage";
