/*
 * Checks the JSON view of a Core's state that state_json and AppState::serialize produce: key
 * order, compact text, and which live values appear. Each test builds a Core through CoreFixture
 * or by hand, fills its guarded parts through with(), and compares the dumped text or single
 * fields. Times are set relative to the fake clock, so the expected numbers follow from its now.
 * The temporary data folder is masked as "<data>" so the fixed text does not depend on where it
 * was created.
 */
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::CoreFixture;

// Each search restarts after the inserted text (at + to.size()), so a replacement that itself
// contains the searched text is not matched again.
std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Nearly every setting is moved off its default so the expected text shows each one; c1 has both
// optional fields empty and c2 has both set, to show null beside strings.
Settings full_settings()
{
    Settings s = Settings::defaults();
    s.profiles[0].enabledAppPresets = {"steam"};
    s.profiles[0].customApps = {{"c1", "Game", "game.exe", std::nullopt, std::nullopt},
                                {"c2", "Tool", "tool.exe", "Tools", "/opt/Tools/tool.exe"}};
    s.profiles[0].enabledSitePresets = {"x"};
    s.profiles[0].customSites = {"example.com"};
    s.schedules = {Schedule{.id = "r1",
                            .name = "Sabah",
                            .days = {0, 2},
                            .start = "09:00",
                            .end = "12:00",
                            .profileId = "default",
                            .enabled = false}};
    s.bridgeToken = "0123456789abcdef0123456789abcdef";
    s.strictMode = true;
    s.language = "en";
    s.dinoName = "Rex";
    s.dinoSeenLevel = 2;
    return s;
}

TEST(AppState, FullStateAsFixedText)
{
    CoreFixture f(full_settings());
    // All times below are offsets from the fake clock, so each number in the expected text is this
    // value plus or minus the offset given.
    const std::uint64_t now = f.clock.now_ms();
    f.core->session.with([&](SessionInfo& s) {
        s = SessionInfo{.running = true,
                        .kind = "pomodoro",
                        .phase = "focus",
                        .startedAtMs = now - 60'000,
                        .phaseStartedMs = now - 60'000,
                        .endsAtMs = now + 1'440'000,
                        .focusAccumMs = 0,
                        .focusMin = 25,
                        .breakMin = 5,
                        .cycle = 1,
                        .label = ""};
    });
    f.core->stats.with([&](Stats& s) {
        // Expected dino: totalFocusMin 135, progress 0.5, nextLevelMin 180, and mood "focused"
        // because a session runs.
        s.total_focus_ms = 135 * 60'000; // level 2, half way to level 3
        s.last_session_end_ms = now - 3'600'000;
    });
    f.watch->with([&](WatchState& w) {
        w.names = {"Game", "Steam"};
        // Still in the future, so the grace part appears.
        w.untilMs = now + 20'000;
    });
    // A non-empty applied list makes hostsActive true, even though hostsMode is false in these
    // settings.
    f.core->hosts.with([](HostsState& h) { h.applied = {"x.com"}; });
    f.core->pet.with([](PetState& p) {
        p.color = "teal";
        // The expected text keeps only head: crown, so an equipped id that names no item is left
        // out.
        p.equipped = {{"head", "crown"}, {"face", "no_such_item"}};
    });
    f.bridge->port = 47821;
    f.bridge->clients.with([&](std::vector<BridgeClient>& clients) {
        // Expected output drops Stale, seen exactly 30,000 ms ago, and keeps the one seen 29,999
        // ms ago; ids are not shown, only browser and lastSeenMs.
        clients = {{"Chrome", 1, now - 1'000}, {"Stale", 2, now - 30'000}, {"Tarayıcı", 3, now - 29'999}};
    });

    std::string text = dump_compact(state_json(*f.core));
    OrderedJson state = OrderedJson::parse(text);
    // The built-in catalogues are counted and then emptied, so the fixed text need not spell them
    // out.
    EXPECT_EQ(state["appPresets"].size(), 10u);
    EXPECT_EQ(state["sitePresets"].size(), 9u);
    state["appPresets"] = OrderedJson::array();
    state["sitePresets"] = OrderedJson::array();
    // Item 15 is the crown: level 1, unlocked, and marked equipped because the head slot holds it.
    ASSERT_EQ(state["pet"]["items"].size(), 23u);
    EXPECT_EQ(dump_compact(state["pet"]["items"][15]),
              R"({"id":"crown","slot":"head","level":1,"unlocked":true,"equipped":true})");
    state["pet"]["items"] = OrderedJson::array();
    // The folder is dumped as a JSON string and its quotes stripped, so the masked form matches
    // the path as it is escaped inside the state text.
    std::string data = dump_compact(OrderedJson(f.dir.path().string()));
    std::string shown = replace_all(dump_compact(state), data.substr(1, data.size() - 2), "<data>");
    const std::string expected = std::string(R"({"appPresets":[],"sitePresets":[],)")
        + R"("settings":{"profiles":[{"id":"default","name":"Genel","enabledAppPresets":["steam"],"customApps":[)"
          R"({"id":"c1","name":"Game","exe":"game.exe","pathContains":null,"path":null},)"
          R"({"id":"c2","name":"Tool","exe":"tool.exe","pathContains":"Tools","path":"/opt/Tools/tool.exe"}],)"
          R"("enabledSitePresets":["x"],"customSites":["example.com"]}],"activeProfile":"default",)"
          R"("launchAtStartup":false,"strictMode":true,"notifications":true,"language":"en","theme":"system",)"
          R"("bridgeToken":"0123456789abcdef0123456789abcdef","schedules":[{"id":"r1","name":"Sabah","days":[0,2],)"
          R"("start":"09:00","end":"12:00","profileId":"default","enabled":false}],"onboarded":false,)"
          R"("dinoName":"Rex","dinoSeenLevel":2,"companionEnabled":true,"companionWhen":"background","hostsMode":false},)"
          R"("session":{"running":true,"kind":"pomodoro","phase":"focus","startedAtMs":1699999940000,)"
          R"("phaseStartedMs":1699999940000,"endsAtMs":1700001440000,"focusAccumMs":0,"focusMin":25,"breakMin":5,)"
          R"("cycle":1,"label":""},)"
          R"("bridge":{"port":47821,"connections":[{"browser":"Chrome","lastSeenMs":1699999999000},)"
          R"({"browser":"Tarayıcı","lastSeenMs":1699999970001}],)"
          R"("extensionDir":"<data>/extension","firefoxExtensionDir":"<data>/extension-firefox"},)"
          R"("dino":{"stage":"hatchling","stageIndex":1,"level":2,"maxLevel":12,"totalFocusMin":135,"progress":0.5,)"
          R"("nextLevelMin":180,"mood":"focused","name":"Rex","daysAway":0},)"
          R"("pet":{"color":"teal","equipped":{"head":"crown"},"items":[]},)"
          R"("grace":{"names":["Game","Steam"],"untilMs":1700000020000},"hostsActive":true})";
#ifdef _WIN32
    // The pattern is two backslash characters, the JSON escape of one Windows separator, and
    // becomes "/" so one expected text fits both platforms.
    EXPECT_EQ(replace_all(shown, "\\\\", "/"), expected);
#else
    EXPECT_EQ(shown, expected);
#endif
}

TEST(AppState, IdleStateAndExpiredGrace)
{
    CoreFixture f;
    const std::uint64_t now = f.clock.now_ms();
    f.watch->with([&](WatchState& w) {
        w.names = {"Game"};
        // An untilMs equal to now already counts as ended, so grace is null.
        w.untilMs = now; // passed, not yet cleared by the watcher
    });
    // The mode alone does not make hostsActive true while nothing is applied.
    f.core->settings.with([](Settings& s) { s.hostsMode = true; });
    OrderedJson state = state_json(*f.core);
    EXPECT_TRUE(state["grace"].is_null());
    EXPECT_FALSE(state["hostsActive"].get<bool>());
    EXPECT_EQ(dump_compact(state["session"]),
              R"({"running":false,"kind":"","phase":"","startedAtMs":0,)"
              R"("phaseStartedMs":0,"endsAtMs":0,"focusAccumMs":0,"focusMin":0,)"
              R"("breakMin":0,"cycle":0,"label":""})");
    EXPECT_EQ(state["bridge"]["port"], 0);
    // "happy" when idle, against "focused" while a session runs in the first test.
    EXPECT_EQ(state["dino"]["mood"], "happy");
    // OrderedJson keeps insertion order, so this checks the order in which state_json adds the
    // parts.
    std::vector<std::string> keys;
    for (auto it = state.begin(); it != state.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"appPresets", "sitePresets", "settings", "session", "bridge", "dino", "pet",
                                        "grace", "hostsActive"}));
    // Two snapshots of an unchanged state are the same text.
    EXPECT_EQ(dump_compact(state), dump_compact(state_json(*f.core)));
}

TEST(AppState, SerializePassesFailuresThrough)
{
    // serialize takes an expected and hands its error back unchanged.
    EXPECT_EQ(AppState::serialize(std::unexpected(std::string("Unsupported theme"))).error(), "Unsupported theme");
    AppState state;
    state.settings = Settings::defaults();
    auto text = AppState::serialize(state);
    ASSERT_TRUE(text);
    // A bare AppState has empty preset lists, so the text starts with them as written.
    EXPECT_TRUE(text->starts_with(R"({"appPresets":[],"sitePresets":[],"settings":{"profiles":)"));
    // Compact output: not a single space anywhere in the text.
    EXPECT_EQ(text->find(' '), std::string::npos);
}

#ifndef _WIN32
TEST(AppState, PathsThatAreNotUnicode)
{
    test::TempDir dir;
    // Two bytes that are not valid UTF-8, on a platform where paths are raw bytes.
    auto odd = dir / "data\xff\xfe";
    auto watch = std::make_shared<Guarded<WatchState>>();
    auto bridge = std::make_shared<BridgeState>("t");
    test::FakeClock clock;
    // Built by hand because CoreFixture picks its own data folder.
    Core core(CoreInit{.data_dir = odd,
                       .services = Services{.clock = &clock},
                       .watch = watch,
                       .bridge = bridge,
                       .settings = Settings::defaults(),
                       .stats = {},
                       .pet = {},
                       .hosts_applied = {}});
    AppState state = core.snapshot();
    // Each invalid byte comes out as the three-byte UTF-8 replacement character, both in the
    // snapshot and in the JSON built from it.
    EXPECT_EQ(state.bridge.extensionDir, (dir.path() / "data\xef\xbf\xbd\xef\xbf\xbd" / "extension").string());
    EXPECT_NE(dump_compact(to_json(state)).find("data\xef\xbf\xbd\xef\xbf\xbd/extension-firefox"), std::string::npos);
}
#endif

} // namespace
} // namespace vx
