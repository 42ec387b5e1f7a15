export { StatsPage } from "./stats/StatsPage";
