/*
 * Tests how the Core publishes settings and sessions. apply_settings and change_settings_if push
 * the active profile's apps to the watcher and its sites to the bridge and its queued senders,
 * save the settings file, and write the session marker. set_session publishes focus and the
 * marker. Tests take the settings lock, change it and hand the lock to apply_settings, so the
 * apply runs under that same lock. Also covered are the marker's compact layout and round trip,
 * notifications gated by settings, and the session-changed event.
 */
#include <gtest/gtest.h>

#include "core/core.h"
#include "core/session_marker.h"
#include "core/settings_change.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::CoreFixture;
using test::read_text;

// Two profiles with distinct apps and sites, so the tests can tell which profile reached the
// watcher and the bridge.
Settings two_profiles()
{
    Settings s = Settings::defaults();
    s.profiles[0].customSites = {"first.example"};
    s.profiles[0].customApps = {{"a", "First", "first.exe", std::nullopt, std::nullopt}};
    s.profiles.push_back(Profile{.id = "p2",
                                 .name = "Two",
                                 .customApps = {{"b", "Second", "second.exe", "games", std::nullopt}},
                                 .customSites = {"second.example"}});
    return s;
}

TEST(ApplySettings, ReachesWatcherBridgeMarkerAndFile)
{
    CoreFixture f(two_profiles());
    auto queue = std::make_shared<OutgoingQueue>();
    // A sender with id 1, whose queue receives what the bridge sends.
    f.bridge->senders.with([&](auto& senders) { senders.push_back({1, queue}); });

    {
        auto s = f.core->settings.lock();
        s->activeProfile = "p2";
        s->strictMode = true;
        s->language = "en";
        f.core->apply_settings(s);
    }
    // "en" sets the English flag. Only the active profile's one app becomes a watch rule, and only
    // its sites go to the bridge.
    EXPECT_TRUE(LANG_EN.load());
    auto watch = f.watch->copy();
    ASSERT_EQ(watch.rules.size(), 1u);
    EXPECT_EQ(watch.rules[0], (WatchRule{"b", "Second", "second.exe", "games"}));
    EXPECT_EQ(f.bridge->state.copy().domains, std::vector<std::string>{"second.example"});
    // The sender gets one state message with keys in sorted order, no focus, and a zero end time
    // because no session runs.
    EXPECT_EQ(queue->take(std::chrono::milliseconds(0)),
              R"({"domains":["second.example"],"endsAtMs":0,"focus":false,"type":"state"})");
    EXPECT_EQ(Settings::load(f.core->settings_path).activeProfile, "p2");
    auto marker = read_session_json(f.core->data_dir);
    ASSERT_TRUE(marker);
    // The marker carries the strict flag from the settings.
    EXPECT_TRUE(marker->strict);

    // An active profile that names none falls back to the first.
    {
        auto s = f.core->settings.lock();
        s->activeProfile = "missing";
        // "EN" does not switch to English: the language is matched case-sensitively.
        s->language = "EN";
        f.core->apply_settings(s);
    }
    EXPECT_FALSE(LANG_EN.load());
    EXPECT_EQ(f.watch->copy().rules[0].exe, "first.exe");
    EXPECT_EQ(f.bridge->state.copy().domains, std::vector<std::string>{"first.example"});
}

// A change that refuses leaves the file, the watcher and the bridge as
// they were; one that goes through reaches all three.
TEST(ChangeSettingsIf, ARefusedChangeWritesNothing)
{
    CoreFixture f(two_profiles());
    auto queue = std::make_shared<OutgoingQueue>();
    f.bridge->senders.with([&](auto& senders) { senders.push_back({1, queue}); });

    // A refusal returns its error and touches nothing: no file is written and no message is
    // queued.
    auto refused = change_settings_if(
        *f.core, [](Settings&) -> std::expected<void, std::string> { return std::unexpected("no"); });
    EXPECT_EQ(refused.error(), "no");
    EXPECT_FALSE(std::filesystem::exists(f.core->settings_path));
    EXPECT_EQ(queue->size(), 0u);

    // A change that returns true is saved, applied to the watcher and sent once.
    EXPECT_TRUE(change_settings_if(*f.core, [](Settings& s) {
        s.activeProfile = "p2";
        return true;
    }));
    EXPECT_EQ(Settings::load(f.core->settings_path).activeProfile, "p2");
    EXPECT_EQ(f.watch->copy().rules.at(0).exe, "second.exe");
    EXPECT_EQ(queue->size(), 1u);
}

TEST(ApplySettings, DropsSendersWhoseSessionEnded)
{
    CoreFixture f;
    auto live = std::make_shared<OutgoingQueue>();
    f.bridge->senders.with([&](auto& senders) {
        // The only difference between the two senders is that the test keeps a reference to the
        // live queue. apply_settings removes the other sender and sends to the live one.
        senders.push_back({1, std::make_shared<OutgoingQueue>()}); // its session already dropped it
        senders.push_back({2, live});
    });
    {
        auto s = f.core->settings.lock();
        f.core->apply_settings(s);
    }
    auto senders = f.bridge->senders.copy();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0].id, 2u);
    EXPECT_EQ(live->size(), 1u);
}

TEST(SetSession, PublishesFocusAndClearsCleanExit)
{
    CoreFixture f;
    // cleanExit and pid are seeded so the marker check below shows that the pid is kept and
    // cleanExit is reset.
    f.core->guard.with([](GuardState& g) {
        g.cleanExit = true;
        g.pid = 42;
    });
    SessionInfo s{.running = true,
                  .kind = "quick",
                  .phase = "focus",
                  .startedAtMs = 10,
                  .phaseStartedMs = 10,
                  .endsAtMs = 60'010,
                  .focusMin = 1,
                  .cycle = 1};
    f.core->session.with([&](SessionInfo& live) {
        live = s;
        f.core->set_session(live);
    });
    // A running focus phase sets focus on both the watcher and the bridge, and passes the phase
    // start and end times through.
    EXPECT_TRUE(f.watch->copy().focus);
    EXPECT_EQ(f.watch->copy().phaseStartedMs, 10u);
    EXPECT_TRUE(f.bridge->state.copy().focus);
    EXPECT_EQ(f.bridge->state.copy().endsAtMs, 60'010u);
    auto marker = read_session_json(f.core->data_dir);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->session, s);
    EXPECT_FALSE(marker->cleanExit);
    EXPECT_EQ(marker->pid, 42u);

    // Focus needs both a running session and the focus phase: a running break and a stopped focus
    // both clear it.
    for (const char* phase : {"break", "focus"}) {
        SessionInfo other = s;
        other.phase = phase;
        other.running = std::string(phase) == "break";
        f.core->set_session(other);
        EXPECT_FALSE(f.watch->copy().focus) << phase;
        EXPECT_FALSE(f.bridge->state.copy().focus) << phase;
    }
}

TEST(SessionMarker, WritesCompactKeysInOrder)
{
    CoreFixture f;
    GuardState g{.session = {}, .strict = true, .pid = 7, .exe = "C:\\p\\v.exe", .cleanExit = false};
    write_session_json(f.dir.path(), g);
    // The marker is compact JSON: the session fields, then strict, pid, exe and cleanExit in that
    // order, with backslashes in exe escaped.
    EXPECT_EQ(read_text(f.dir / "session.json"),
              R"({"session":{"running":false,"kind":"","phase":"","startedAtMs":0,"phaseStartedMs":0,"endsAtMs":0,)"
              R"("focusAccumMs":0,"focusMin":0,"breakMin":0,"cycle":0,"label":""},"strict":true,"pid":7,)"
              R"("exe":"C:\\p\\v.exe","cleanExit":false})");
    // Reading the marker back yields the same guard state.
    EXPECT_EQ(read_session_json(f.dir.path()), g);
}

TEST(Notify, ShowsOnlyWhenAllowed)
{
    CoreFixture f;
    notify(*f.core, "t", "b");
    // Once notifications are off, notify shows nothing, so only the first call reached the fake
    // notifier.
    f.core->settings.with([](Settings& s) { s.notifications = false; });
    notify(*f.core, "t2", "b2");
    auto shown = f.notifier.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "t");
}

TEST(EmitSessionChanged, CarriesTheSession)
{
    CoreFixture f;
    emit_session_changed(*f.core, SessionInfo{.running = true, .kind = "quick"});
    auto events = f.events.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "session-changed");
    // The payload is the session as JSON, with running and kind first.
    EXPECT_EQ(events[0].payload.substr(0, 40), R"({"running":true,"kind":"quick","phase":")");
}

} // namespace
} // namespace vx
