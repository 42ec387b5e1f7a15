export { AppsPage } from "./apps/AppsPage";
