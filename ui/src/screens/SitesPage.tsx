export { SitesPage } from "./sites/SitesPage";
