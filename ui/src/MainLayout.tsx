import { useEffect, useRef, useState } from "preact/hooks";
import { CelebrateDialog } from "./celebrate/CelebrateDialog";
import { type TextKey, useText } from "./i18n";
import {
  CalendarBlankIcon,
  ChartBarIcon,
  EggFillIcon,
  EggIcon,
  GearSixIcon,
  GlobeIcon,
  HouseIcon,
  ProhibitIcon,
  StarFillIcon,
  type Icon,
} from "./icons";
import { Logo } from "./Logo";
import { AppsPage } from "./screens/apps/AppsPage";
import { DinoPage } from "./screens/dino/DinoPage";
import { ExtensionStoreButton } from "./screens/sites/ExtensionStoreButton";
import { HomePage } from "./screens/home/HomePage";
import { SchedulePage } from "./screens/schedule/SchedulePage";
import type { ScreenProps } from "./ScreenProps";
import { SettingsPage } from "./screens/settings/SettingsPage";
import { SidebarAccount } from "./screens/account/SidebarAccount";
import { SitesPage } from "./screens/sites/SitesPage";
import { StatsPage } from "./screens/stats/StatsPage";
import { UpdateDialog } from "./update/UpdateDialog";

export type ScreenId = "home" | "dino" | "apps" | "sites" | "calendar" | "stats" | "settings";

export interface NavItem {
  id: ScreenId;
  labelKey: TextKey;
  icon: Icon;
}

export const navItems: readonly NavItem[] = [
  { id: "home", labelKey: "nav.home", icon: HouseIcon },
  { id: "dino", labelKey: "nav.dino", icon: EggIcon },
  { id: "apps", labelKey: "nav.apps", icon: ProhibitIcon },
  { id: "sites", labelKey: "nav.sites", icon: GlobeIcon },
  { id: "calendar", labelKey: "nav.calendar", icon: CalendarBlankIcon },
  { id: "stats", labelKey: "nav.stats", icon: ChartBarIcon },
  { id: "settings", labelKey: "nav.settings", icon: GearSixIcon },
];

/** The wait before the account section, drawn by the settings page, is scrolled to. */
const ACCOUNT_SCROLL_MS = 80;

function Screen({ id, state, setState }: ScreenProps & { id: ScreenId }) {
  switch (id) {
    case "home":
      return <HomePage state={state} setState={setState} />;
    case "dino":
      return <DinoPage state={state} setState={setState} />;
    case "apps":
      return <AppsPage state={state} setState={setState} />;
    case "sites":
      return <SitesPage state={state} setState={setState} />;
    case "calendar":
      return <SchedulePage state={state} setState={setState} />;
    case "stats":
      return <StatsPage language={state.settings.language} />;
    case "settings":
      return <SettingsPage state={state} setState={setState} />;
  }
}

function LevelPill({ level, onOpen }: { level: number; onOpen: () => void }) {
  const t = useText();
  const text = level === 0 ? t("side.egg") : t("side.level", { n: level });
  return (
    <button type="button" class="level-pill" aria-label={text} onClick={onOpen}>
      {level === 0 ? <EggFillIcon size={16} /> : <StarFillIcon size={16} />}
      {text}
    </button>
  );
}

// The sidebar and the current screen. The screen starts at home whenever the
// layout mounts and is re-created at every navigation, so no screen keeps
// its local state across visits.
export function MainLayout({ state, setState }: ScreenProps) {
  const t = useText();
  const [current, setCurrent] = useState<ScreenId>("home");
  const scrollTimer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(scrollTimer.current), []);

  const openAccount = () => {
    setCurrent("settings");
    window.clearTimeout(scrollTimer.current);
    scrollTimer.current = window.setTimeout(() => {
      document.getElementById("hesap")?.scrollIntoView({ block: "start" });
    }, ACCOUNT_SCROLL_MS);
  };

  const connected = state.bridge.connections.length > 0;
  return (
    <div class="app">
      <aside class="sidebar">
        <div class="brand">
          <Logo size={40} />
          <span class="brand-name">Vornelix</span>
        </div>
        <nav aria-label="Ana menü">
          {navItems.map(({ id, labelKey, icon: ItemIcon }) => (
            <button
              key={id}
              type="button"
              class={id === current ? "nav-item on" : "nav-item"}
              aria-current={id === current ? "page" : undefined}
              onClick={() => setCurrent(id)}
            >
              <ItemIcon size={20} />
              <span>{t(labelKey)}</span>
            </button>
          ))}
        </nav>
        <div class="side-foot">
          <LevelPill level={state.dino.level} onOpen={() => setCurrent("dino")} />
          <SidebarAccount onOpen={openAccount} />
          {!connected && <ExtensionStoreButton variant="side" />}
          <p class={connected ? "small ok-text" : "small muted"}>{t(connected ? "side.ext.on" : "side.ext.off")}</p>
        </div>
      </aside>
      <main class="content" key={current}>
        <Screen id={current} state={state} setState={setState} />
      </main>
      <CelebrateDialog state={state} setState={setState} />
      <UpdateDialog state={state} />
    </div>
  );
}
