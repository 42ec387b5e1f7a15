/*
 * Tests the focus engine and the pieces it relies on: time-of-day parsing, schedule matching,
 * session ticking, the session marker file, the hosts-worker decision and the engine thread. Most
 * engine tests call focus_engine_tick by hand through TickDriver, which moves the fixture's fake
 * clock 500 ms before every tick, so one minute of session takes 120 ticks. The fixture records
 * events, notifications, watch state and bridge state, and the tests read these once the ticks are
 * done. The last test runs run_focus_engine on its own thread and hands it ticks one by one
 * through TickGate, so the test's clock changes never overlap the engine's reads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "core/core.h"
#include "core/engine.h"
#include "core/hosts_driver.h"
#include "core/schedule_match.h"
#include "core/session.h"
#include "core/session_marker.h"
#include "core_with.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::CoreFixture;
using test::utc_ms;

// One minute in milliseconds; with the 500 ms tick these tests use, 120 ticks make one minute of
// session time.
constexpr std::uint64_t kMinuteMs = 60'000;

// Runs the engine's ticks as the thread would, advancing fake time 500 ms
// before each, from tick `first` on.
struct TickDriver {
    CoreFixture& f;
    // Last tick number handed to the engine. It is incremented before each call, so the first tick
    // is 1. It keeps counting across run calls, so a test that runs 10 ticks at a time hits each
    // tenth tick exactly once.
    std::uint64_t tick = 0;
    void run(std::uint64_t count)
    {
        for (std::uint64_t i = 0; i < count; ++i) {
            // The clock moves first, so each tick sees the time it is numbered for: tick n runs n
            // × 500 ms after the driver was made.
            f.clock.advance(kEngineTickMs);
            focus_engine_tick(*f.core, ++tick);
        }
    }
};

TEST(ParseHhmm, Table)
{
    // The parsed value is hour × 60 + minute, so 9:05 gives 545. Leading and trailing white space
    // (Unicode spaces included), plus signs and leading zeros are accepted. Hours above 23,
    // minutes above 59, inner spaces, minus signs, missing or extra fields, an hour too large for
    // 32 bits and a non-ASCII character in the hour are rejected.
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"9:5", 545},       {"09:05", 545}, {" +9:05\t", 545},     {"\u00A009:05\u3000", 545},
        {"23:59", 1439},    {"00:00", 0},   {"+0:+0", 0},          {"24:00", {}},
        {"9", {}},          {"9:", {}},     {":30", {}},           {"09:60", {}},
        {"9 :30", {}},      {"9: 30", {}},  {"-1:00", {}},         {"+:00", {}},
        {"1:2:3", {}},      {"", {}},       {"4294967296:00", {}}, {"٣:00", {}},
        {"0009:0005", 545},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(parse_hhmm(text), expected) << text;
}

// Builds an enabled schedule whose id and name are both `name`. The profile defaults to "default",
// the id the match tests expect the default profile to have.
Schedule rule(std::string name, std::vector<std::uint8_t> days, std::string start, std::string end,
              std::string profile = "default", bool enabled = true)
{
    return Schedule{.id = name,
                    .name = name,
                    .days = std::move(days),
                    .start = std::move(start),
                    .end = std::move(end),
                    .profileId = std::move(profile),
                    .enabled = enabled};
}

// Weekday 0 is Monday here. The day of the month moves with the weekday so the date stays
// consistent with it.
LocalTime at(int weekday, int hour, int minute)
{
    return LocalTime{.year = 2026,
                     .month = 12,
                     .day = 14 + weekday,
                     .hour = hour,
                     .minute = minute,
                     .second = 0,
                     .weekday = weekday};
}

TEST(ScheduleMatch, WindowsAndRules)
{
    const std::vector<Profile> profiles{default_profile()};
    const Schedule night = rule("night", {0}, "22:00", "02:00");
    struct Case {
        const char* name;
        std::vector<Schedule> rules;
        LocalTime local;
        std::optional<std::string> matched;
        // Minute of the local day at which the matched window ends, counted from that day's
        // midnight. A 22:00–02:00 window matched on its start day at 23:30 ends at 26 × 60 = 1560,
        // but matched the next day at 01:00 it ends at 2 × 60 = 120.
        std::uint32_t end_minute;
    };
    // Start is inclusive and end exclusive. A window that crosses midnight counts only for the
    // days listed for its start, so Monday 01:00 is outside a Monday-only night rule. Equal start
    // and end never match. A rule with an unknown profile, an unparsable time or enabled set to
    // false is skipped, and among overlapping rules the first in the list wins.
    const Case cases[] = {
        {"Monday 23:30 in Monday's night window", {night}, at(0, 23, 30), "night", 26 * 60},
        {"Tuesday 01:00 in Monday's night window", {night}, at(1, 1, 0), "night", 2 * 60},
        {"Tuesday 23:30 not without Tuesday", {night}, at(1, 23, 30), std::nullopt, 0},
        {"Tuesday 02:00 is the end", {night}, at(1, 2, 0), std::nullopt, 0},
        {"Monday 01:00 belongs to Sunday", {night}, at(0, 1, 0), std::nullopt, 0},
        {"Sunday's window runs into Monday", {rule("sun", {6}, "23:00", "01:00")}, at(0, 0, 30), "sun", 60},
        {"same-day window start", {rule("day", {2}, "09:00", "17:00")}, at(2, 9, 0), "day", 17 * 60},
        {"same-day window end", {rule("day", {2}, "09:00", "17:00")}, at(2, 17, 0), std::nullopt, 0},
        {"other day", {rule("day", {2}, "09:00", "17:00")}, at(3, 10, 0), std::nullopt, 0},
        {"start equals end", {rule("eq", {0}, "09:00", "9:00")}, at(0, 9, 0), std::nullopt, 0},
        {"profile deleted", {rule("gone", {0}, "09:00", "17:00", "gone")}, at(0, 10, 0), std::nullopt, 0},
        {"bad time", {rule("bad", {0}, "9h", "17:00")}, at(0, 10, 0), std::nullopt, 0},
        {"disabled", {rule("off", {0}, "09:00", "17:00", "default", false)}, at(0, 10, 0), std::nullopt, 0},
        {"first of two in list order",
         {rule("one", {0}, "09:00", "17:00"), rule("two", {0}, "08:00", "18:00")},
         at(0, 10, 0),
         "one",
         17 * 60},
    };
    for (const Case& c : cases) {
        auto match = match_schedule(c.rules, profiles, c.local);
        // An ASSERT stops the test on a mismatch, so *c.matched below is never read from an empty
        // optional.
        ASSERT_EQ(match.has_value(), c.matched.has_value()) << c.name;
        if (!match)
            continue;
        EXPECT_EQ(match->rule.name, *c.matched) << c.name;
        EXPECT_EQ(match->end_minute, c.end_minute) << c.name;
    }
}

TEST(Engine, QuickSessionEndsOnceWithOneRecord)
{
    CoreFixture f;
    // A quick session (the false) with one focus minute; the start time read next is what the
    // record must carry.
    ASSERT_TRUE(start_session(*f.core, false, 1, 5));
    std::uint64_t start = f.clock.now_ms();
    f.events.clear();
    TickDriver engine{f};
    // 119 ticks reach 59.5 s: the session still runs and the engine has emitted nothing.
    engine.run(119);
    EXPECT_TRUE(f.core->session.copy().running);
    EXPECT_TRUE(f.events.events().empty());
    engine.run(1); // now == endsAtMs
    // 200 further ticks check that the end is handled only once: one record, one session-changed
    // event and one notification.
    engine.run(200);

    SessionInfo s = f.core->session.copy();
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.kind, "quick");
    EXPECT_EQ(s.focusAccumMs, kMinuteMs);
    Stats stats = f.core->stats.copy();
    ASSERT_EQ(stats.sessions.size(), 1u);
    EXPECT_EQ(stats.sessions[0], (SessionRecord{start, start + kMinuteMs, kMinuteMs, "quick", 0, true}));
    std::vector<std::string> session_events;
    for (const auto& e : f.events.events())
        if (e.name == "session-changed")
            session_events.push_back(e.payload);
    ASSERT_EQ(session_events.size(), 1u);
    // The event payload is the compact JSON of the final session state.
    EXPECT_EQ(session_events[0], dump_compact(to_json(s)));
    EXPECT_EQ(
        f.notifier.shown(),
        (std::vector<std::pair<std::string, std::string>>{{"Quor oturumu bitti", "Engeller kaldırıldı. Tebrikler!"}}));
    EXPECT_FALSE(f.watch->copy().focus);
    // The marker file on disk also shows the session stopped.
    EXPECT_FALSE(read_session_json(f.core->data_dir)->session.running);
}

TEST(Engine, PomodoroAlternatesAndNeverEnds)
{
    CoreFixture f;
    // English for the notification texts. Turkish is set back before the ASSERT below, so a
    // failing assertion cannot leave the language changed for later tests.
    set_language_from("en");
    ASSERT_TRUE(start_session(*f.core, true, 1, 1));
    f.events.clear();
    TickDriver engine{f};
    // 120 ticks end the one-minute focus phase. The break starts on that tick and ends one minute
    // later, and the focus minute is already counted.
    engine.run(120);
    SessionInfo s = f.core->session.copy();
    EXPECT_EQ(s.phase, "break");
    EXPECT_EQ(s.focusAccumMs, kMinuteMs);
    EXPECT_EQ(s.cycle, 1u);
    EXPECT_EQ(s.phaseStartedMs, f.clock.now_ms());
    EXPECT_EQ(s.endsAtMs, f.clock.now_ms() + kMinuteMs);
    EXPECT_FALSE(f.watch->copy().focus);

    // After the one-minute break, focus resumes and the cycle count rises to 2; break time adds
    // nothing to focusAccumMs.
    engine.run(120);
    s = f.core->session.copy();
    EXPECT_EQ(s.phase, "focus");
    EXPECT_EQ(s.cycle, 2u);
    EXPECT_EQ(s.focusAccumMs, kMinuteMs);
    EXPECT_TRUE(f.watch->copy().focus);

    // Ten more phases are five focus and five break minutes: the cycle becomes 2 + 5 = 7 and focus
    // 1 + 5 = 6 minutes, and a running pomodoro writes no session record.
    engine.run(120 * 10);
    s = f.core->session.copy();
    set_language_from("tr");
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.cycle, 7u);
    EXPECT_EQ(s.focusAccumMs, 6 * kMinuteMs);
    EXPECT_TRUE(f.core->stats.copy().sessions.empty());
    auto shown = f.notifier.shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"Break time", "1 min break. Blocks are off."}));
    EXPECT_EQ(shown[1], (std::pair<std::string, std::string>{"Focus starting", "Round 2: 1 min of focus."}));
}

TEST(Engine, EventOrderAfterASessionEnds)
{
    CoreFixture f;
    // 80 minutes of earlier focus; the 10-minute session below brings the total to 90, the
    // threshold of level 2.
    f.core->stats.with([](Stats& s) { s.total_focus_ms = 80 * kMinuteMs; }); // level 1
    std::vector<std::string> syncs;
    test::rebuild_core(f, [&](Services& s) {
        // Records how many events had been emitted when the sync was spawned. "after 2" places it
        // after the celebrate and pet-changed events and before the level-up and session-changed
        // ones.
        s.spawn_sync = [&](Core&) { syncs.push_back("after " + std::to_string(f.events.events().size())); };
    });
    ASSERT_TRUE(start_session(*f.core, false, 10, 5));
    f.events.clear();
    TickDriver engine{f};
    // 1200 ticks are the 10 focus minutes.
    engine.run(10 * 120);
    std::vector<std::string> lines;
    for (const auto& e : f.events.events())
        lines.push_back(e.name == "session-changed" ? e.name : e.name + " " + e.payload);
    EXPECT_EQ(lines,
              (std::vector<std::string>{R"(dino-event {"kind":"celebrate"})", "pet-changed null",
                                        R"(dino-event {"kind":"levelup","level":2})", "session-changed"}));
    EXPECT_EQ(syncs, std::vector<std::string>{"after 2"});
    auto shown = f.notifier.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "Dino Seviye 2 oldu");
    EXPECT_EQ(shown[1].first, "Quor oturumu bitti");
}

// Adds a profile "deep" that blocks one custom site, and a Monday 22:00–02:00 rule pointing at it.
Settings with_night_rule()
{
    Settings s = Settings::defaults();
    s.profiles.push_back(Profile{.id = "deep", .name = "Deep", .customSites = {"news.example"}});
    s.schedules.push_back(rule("Gece", {0}, "22:00", "02:00", "deep"));
    return s;
}

TEST(Engine, ScheduleStartsSwitchesProfileAndNotifies)
{
    CoreFixture f(with_night_rule());
    // The window is already open at 23:29:57, so the session not starting in the first nine ticks
    // shows the schedule is checked only on the tenth.
    f.clock.set(utc_ms(2026, 12, 14, 23, 29, 57)); // a Monday, UTC as local time
    TickDriver engine{f};
    engine.run(9);
    EXPECT_FALSE(f.core->session.copy().running);
    engine.run(1); // tick 10 at 23:30:02
    SessionInfo s = f.core->session.copy();
    ASSERT_TRUE(s.running);
    EXPECT_EQ(s.kind, "scheduled");
    EXPECT_EQ(s.label, "Gece");
    EXPECT_EQ(s.endsAtMs, utc_ms(2026, 12, 15, 2, 0));
    EXPECT_EQ(s.focusMin, 149u); // 149 min 58 s, the remainder dropped
    EXPECT_EQ(s.breakMin, 0u);
    EXPECT_EQ(s.cycle, 1u);
    EXPECT_EQ(f.core->settings.copy().activeProfile, "deep");
    EXPECT_EQ(Settings::load(f.core->settings_path).activeProfile, "deep");
    // Switching the active profile also hands that profile's blocked domains to the bridge.
    EXPECT_EQ(f.bridge->state.copy().domains, std::vector<std::string>{"news.example"});
    EXPECT_EQ(f.notifier.shown(),
              (std::vector<std::pair<std::string, std::string>>{{"Takvim: quor başladı", "Gece (22:00 - 02:00)"}}));

    // Stopped, the same window doesn't start it again until its end.
    f.core->stop_session();
    // The hold-off lasts until 02:00 the next day, the end of Monday's window.
    EXPECT_EQ(f.core->scheduled_until.copy(), utc_ms(2026, 12, 15, 2, 0));
    // 100 ticks (50 s) stay inside the window.
    engine.run(100);
    EXPECT_FALSE(f.core->session.copy().running);
    EXPECT_EQ(f.core->settings.copy().activeProfile, "deep"); // stays switched
}

TEST(Engine, ScheduleWaitsForARunningSession)
{
    CoreFixture f(with_night_rule());
    // 00:30 on Tuesday falls inside Monday's night window.
    f.clock.set(utc_ms(2026, 12, 15, 0, 30));
    ASSERT_TRUE(start_session(*f.core, false, 5, 5));
    TickDriver engine{f};
    // The first ten ticks include a schedule check, but the running quick session is not replaced.
    engine.run(10);
    EXPECT_EQ(f.core->session.copy().kind, "quick");
    ASSERT_TRUE(stop_session(*f.core));
    // Tick 20, the next check, starts the scheduled session now that nothing runs.
    engine.run(10);
    SessionInfo s = f.core->session.copy();
    EXPECT_EQ(s.kind, "scheduled");
    EXPECT_EQ(s.endsAtMs, utc_ms(2026, 12, 15, 2, 0)); // after midnight: that day's end
}

TEST(Engine, ExtensionWarningOncePerFocusPhase)
{
    Settings settings = Settings::defaults();
    // There is something to block and the fixture has no browser client, so the extension warning
    // is due.
    settings.profiles[0].customSites = {"x.example"};
    CoreFixture f(settings);
    ASSERT_TRUE(start_session(*f.core, true, 1, 1));
    TickDriver engine{f};
    engine.run(10 * 3); // 15 s in
    EXPECT_TRUE(f.notifier.shown().empty());
    engine.run(10); // 20 s in
    // The warning comes between 15 and 20 seconds into the focus phase.
    ASSERT_EQ(f.notifier.shown().size(), 1u);
    EXPECT_EQ(f.notifier.shown()[0].first, "Tarayıcı eklentisi bağlı değil");
    engine.run(80);                           // to the break: no second warning in the phase
    EXPECT_EQ(f.notifier.shown().size(), 2u); // + the break notice
    // Ticks 121–240 are the break, and its end brings the focus notice as the third notification.
    // 50 more ticks are 25 s into the new phase, where the warning is shown again as the fourth.
    engine.run(120 + 50);                     // the next focus phase, 25 s in
    auto shown = f.notifier.shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[3].first, "Tarayıcı eklentisi bağlı değil");
}

TEST(Engine, NoExtensionWarningWhenConnectedOrNothingToBlock)
{
    // Runs once with a custom site to block and once with nothing to block; in the second run no
    // client is needed for the engine to stay silent.
    for (bool sites : {true, false}) {
        Settings settings = Settings::defaults();
        if (sites)
            settings.profiles[0].customSites = {"x.example"};
        CoreFixture f(settings);
        ASSERT_TRUE(start_session(*f.core, false, 5, 5));
        TickDriver engine{f};
        if (sites)
            f.bridge->clients.with([&](auto& c) { c.push_back({"Chrome", 1, f.clock.now_ms() + 10'000}); });
        engine.run(60); // 30 s: the client was heard 20 s before
        EXPECT_TRUE(f.notifier.shown().empty()) << sites;
        if (!sites)
            continue;
        engine.run(20); // 40 s: last heard 30 s ago, no longer live
        // Once the client is no longer live, the warning is shown once.
        EXPECT_EQ(f.notifier.shown().size(), 1u);
    }
}

TEST(Engine, MarkerRefreshEveryTenthTick)
{
    CoreFixture f;
    // A pid held only in memory; the marker written on tick 10 carries it.
    f.core->guard.with([](GuardState& g) { g.pid = 99; });
    TickDriver engine{f};
    engine.run(9);
    EXPECT_FALSE(std::filesystem::exists(f.dir / "session.json"));
    engine.run(1);
    EXPECT_EQ(read_session_json(f.core->data_dir)->pid, 99u);
}

// Without a session an unchanged marker is not written again (the disk of
// a program that runs all day may rest); during one it is, every 5 s.
TEST(Engine, MarkerRewrittenWhenIdleOnlyWhenItChanged)
{
    CoreFixture f;
    const auto marker = f.dir / "session.json";
    struct Step {
        const char* what;
        std::function<void()> before; // a change that writes the marker itself
        std::function<void()> after;  // a change of the marker held in memory only
        bool rewritten;
    };
    const auto nothing = [] { };
    // Each step runs 10 ticks, so exactly one tenth tick falls in each step, since the driver's
    // count continues from step to step.
    const Step steps[] = {
        {"idle", nothing, nothing, false},
        {"idle, the marker changed", nothing, [&] { f.core->guard.with([](GuardState& g) { g.pid = 7; }); }, true},
        {"idle, the file went missing", nothing, [&] { std::filesystem::remove(marker); }, true},
        {"a session runs", [&] { ASSERT_TRUE(start_session(*f.core, false, 25, 5)); }, nothing, true},
        {"it still runs", nothing, nothing, true},
        {"it was stopped", [&] { ASSERT_TRUE(stop_session(*f.core)); }, nothing, false},
        {"idle after it", nothing, nothing, false},
    };
    TickDriver engine{f};
    for (const Step& step : steps) {
        step.before();
        // Writing the marker for the current guard state first gives each step a known file to
        // mark.
        write_session_json(f.core->data_dir, f.core->guard.copy());
        // A trailing space keeps the marker's meaning and shows a rewrite
        // (file times are no help: replacing a file may keep its old time).
        const std::string seen = test::read_text(marker) + " ";
        test::write_text(marker, seen);
        step.after();
        engine.run(10);
        // A file still missing after the ticks counts as not rewritten.
        bool rewritten = std::filesystem::exists(marker) && test::read_text(marker) != seen;
        EXPECT_EQ(rewritten, step.rewritten) << step.what;
        // Rewritten or not, the file on disk parses to the state held in memory; the added space
        // does not change that.
        EXPECT_EQ(read_session_json(f.core->data_dir), f.core->guard.copy()) << step.what;
    }
}

TEST(HostsDriver, Decision)
{
    const std::vector<std::string> list{"a.com", "b.com"};
    const std::vector<std::string> none;
    struct Case {
        const char* name;
        HostsState hosts;
        std::vector<std::string> wanted;
        std::uint64_t now;
        bool start;
    };
    // A worker is needed when none is busy and the wanted list differs from the applied one. The
    // lists are compared in order, so the same names reordered count as different. A failed list
    // equal to the wanted one is not started again, even after retryAtMs. A failed removal (an
    // empty failed list) starts again once now reaches retryAtMs.
    const Case cases[] = {
        {"new block", {}, list, 0, true},
        {"already applied", {.applied = list}, list, 0, false},
        {"busy", {.busy = true}, list, 0, false},
        {"removal", {.applied = list}, none, 0, true},
        {"failed block, still wanted", {.failed = list, .retryAtMs = 5}, list, 99, false},
        {"failed block, another list wanted", {.failed = list}, {"c.com"}, 0, true},
        {"failed removal before its retry", {.applied = list, .failed = none, .retryAtMs = 100}, none, 99, false},
        {"failed removal at its retry", {.applied = list, .failed = none, .retryAtMs = 100}, none, 100, true},
        {"same length, other order", {.applied = {"b.com", "a.com"}}, list, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hosts_worker_needed(c.hosts, c.wanted, c.now), c.start) << c.name;
}

TEST(HostsDriver, WantedList)
{
    // The default profile's sites, with duplicates, mixed case and invalid names.
    Settings s = Settings::defaults();
    s.profiles[0].customSites = {"b.example", "a.example", "Upper.example", "x",         "bad_char.example",
                                 "a.example", "A.EXAMPLE", "-dash.example", "a..example"};
    // With hostsMode off the list is empty even when the second argument is true; with hostsMode
    // on, a false second argument gives an empty list too.
    EXPECT_TRUE(wanted_hosts_domains(s, true).empty()); // hosts mode off
    s.hostsMode = true;
    EXPECT_TRUE(wanted_hosts_domains(s, false).empty());
    // Lower-cased as the hosts writer writes them, sorted and each once.
    EXPECT_EQ(wanted_hosts_domains(s, true), (std::vector<std::string>{"a.example", "b.example", "upper.example"}));

    // clang-format off
    for (auto [domain, valid] : std::initializer_list<std::pair<std::string, bool>>{
             {"a.b", true}, {"ab", false}, {".ab.c", false}, {"ab.c.", false}, {"abc", false},
             {"x-1.example", true}, {"-x.example", false}, {"x-.example", false}, {"x..example", false},
             {std::string(249, 'a') + ".com", true}, {std::string(250, 'a') + ".com", false}}) {
        // A valid name needs at least one dot, no empty label and no label that begins or ends
        // with a hyphen. The length limit falls between 249 + 4 = 253 characters, which pass, and
        // 254, which fail.
        EXPECT_EQ(is_valid_hosts_domain(domain), valid) << domain;
    }
    // clang-format on
}

TEST(HostsDriver, StartsWorkersThroughTheHook)
{
    Settings settings = Settings::defaults();
    settings.hostsMode = true;
    settings.profiles[0].customSites = {"x.example"};

    // Without a worker service nothing starts and busy stays clear.
    {
        CoreFixture f(settings);
        ASSERT_TRUE(start_session(*f.core, false, 5, 5));
        // drive_hosts is called directly rather than through a tick.
        drive_hosts(*f.core);
        EXPECT_FALSE(f.core->hosts.copy().busy);
    }
    // A started worker keeps busy set until it finishes; no second one starts.
    {
        CoreFixture f(settings);
        std::vector<std::vector<std::string>> started;
        test::rebuild_core(f, [&](Services& s) {
            s.start_hosts_worker = [&](Core&, std::vector<std::string> wanted) {
                started.push_back(std::move(wanted));
                return true;
            };
        });
        ASSERT_TRUE(start_session(*f.core, false, 5, 5));
        TickDriver engine{f};
        engine.run(8);
        // The worker receives the wanted list, here the profile's one custom site.
        EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"x.example"}}));
        EXPECT_TRUE(f.core->hosts.copy().busy);
    }
    // A worker thread that cannot start clears busy and counts as a failure.
    {
        CoreFixture f(settings);
        int attempts = 0;
        test::rebuild_core(f, [&](Services& s) {
            s.start_hosts_worker = [&](Core&, std::vector<std::string>) {
                ++attempts;
                return false;
            };
        });
        ASSERT_TRUE(start_session(*f.core, false, 5, 5));
        drive_hosts(*f.core);
        HostsState h = f.core->hosts.copy();
        EXPECT_FALSE(h.busy);
        EXPECT_EQ(h.failed, std::optional<std::vector<std::string>>({"x.example"}));
        // The failed list is kept, with a retry time kHostsRetryMs ahead.
        EXPECT_EQ(h.retryAtMs, f.clock.now_ms() + kHostsRetryMs);
        drive_hosts(*f.core); // the failed list is not tried again while wanted
        EXPECT_EQ(attempts, 1);
    }
}

// Hands ticks to the engine thread one at a time. Time moves only while the
// engine waits here, so the fake clock is never read and written at once.
class TickGate {
public:
    // Counts this arrival and wakes step and wait_ready, then blocks until a tick is granted or
    // the gate is stopped. A false return lets the engine's loop end, after which the test joins
    // the thread.
    bool wait_for_tick()
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return granted_ > 0 || stopped_; });
        if (stopped_)
            return false;
        --granted_;
        return true;
    }
    // Lets one tick run and waits until the engine is back at the gate.
    void step()
    {
        std::unique_lock lock(mutex_);
        // The engine arrives once more after using this grant; for example, with 3 arrivals so
        // far, step waits for the fourth.
        std::uint64_t target = waiting_ + 1;
        ++granted_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return waiting_ >= target; });
    }
    // Blocks until the engine thread has reached the gate at least once, so the session starts
    // while the engine is parked.
    void wait_ready()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= 1; });
    }
    void stop()
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Total arrivals at the gate. It only grows, and step relies on that to detect the next
    // arrival.
    std::uint64_t waiting_ = 0;
    // Ticks granted but not yet taken by the engine.
    std::uint64_t granted_ = 0;
    bool stopped_ = false;
};

TEST(Engine, RunsASessionOnItsThread)
{
    CoreFixture f;
    TickGate gate;
    // The engine's wait callback is the gate, so each of its ticks waits for a step.
    std::thread engine([&] { run_focus_engine(*f.core, [&] { return gate.wait_for_tick(); }); });
    gate.wait_ready();
    ASSERT_TRUE(start_session(*f.core, false, 1, 1));
    for (int i = 0; i < 121; ++i) {
        // The clock moves only while the engine is parked at the gate.
        f.clock.advance(kEngineTickMs);
        gate.step();
    }
    gate.stop();
    engine.join();
    EXPECT_FALSE(f.core->session.copy().running);
    ASSERT_EQ(f.core->stats.copy().sessions.size(), 1u);
    EXPECT_EQ(f.core->stats.copy().sessions[0].focus_ms, kMinuteMs);
    // The record is also saved to the stats file.
    EXPECT_EQ(Stats::load(f.core->stats_path).sessions.size(), 1u);
}

} // namespace
} // namespace vx
