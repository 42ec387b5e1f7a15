/*
 * Tests starting, stopping and recording sessions against a CoreFixture whose clock, events,
 * notifier and stats are fakes. start_session checks its limits and publishes the session to
 * memory, the marker file, the watcher and the bridge. stop_session applies strict mode, then
 * decides whether the focus time is long enough to record and how much of it counts.
 * record_unfinished_session applies the same rules to a session left in the marker after an
 * unclean exit. The language is process-wide, so tests that change it set it back to "tr".
 */
#include <gtest/gtest.h>

#include "core/core.h"
#include "core/session.h"
#include "core/session_marker.h"
#include "core_with.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::CoreFixture;

constexpr std::uint64_t kMinuteMs = 60'000;

// Flattens each recorded event to "name payload" so whole sequences can be compared as strings.
std::vector<std::string> event_lines(test::RecordingEvents& events)
{
    std::vector<std::string> lines;
    for (const auto& e : events.events())
        lines.push_back(e.name + " " + e.payload);
    return lines;
}

TEST(StartSession, Limits)
{
    struct Case {
        bool pomodoro;
        std::uint32_t focus;
        std::uint32_t pause;
        bool ok;
    };
    // Focus must be 1 to 600 minutes and break 1 to 120 minutes for both kinds, so a quick session
    // with a 0-minute break is refused too. The bounds themselves are inclusive (600/120 and 1/1
    // pass).
    const Case cases[] = {
        {false, 0, 5, false}, {false, 601, 5, false},  {false, 25, 0, false}, {false, 25, 121, false},
        {true, 0, 5, false},  {false, 600, 120, true}, {true, 1, 1, true},    {false, 1, 120, true},
    };
    for (const char* lang : {"tr", "en"}) {
        set_language_from(lang);
        for (const Case& c : cases) {
            CoreFixture f;
            auto result = start_session(*f.core, c.pomodoro, c.focus, c.pause);
            EXPECT_EQ(result.has_value(), c.ok) << c.focus << "/" << c.pause;
            EXPECT_EQ(f.core->session.copy().running, c.ok);
            if (!c.ok) {
                EXPECT_EQ(result.error(),
                          std::string(lang) == "en" ? "Focus must be 1 to 600 min and break 1 to 120 min"
                                                    : "Süre 1 ile 600 dk arasında, mola 1 ile 120 dk arasında olmalı");
            }
        }
    }
    set_language_from("tr");
}

TEST(StartSession, FillsAndPublishesTheSession)
{
    CoreFixture f;
    std::uint64_t now = f.clock.now_ms();
    ASSERT_TRUE(start_session(*f.core, true, 25, 5));
    SessionInfo expected{.running = true,
                         .kind = "pomodoro",
                         .phase = "focus",
                         .startedAtMs = now,
                         .phaseStartedMs = now,
                         .endsAtMs = now + 25 * kMinuteMs,
                         .focusAccumMs = 0,
                         .focusMin = 25,
                         .breakMin = 5,
                         .cycle = 1,
                         .label = ""};
    EXPECT_EQ(f.core->session.copy(), expected);
    EXPECT_EQ(read_session_json(f.core->data_dir)->session, expected);
    EXPECT_TRUE(f.watch->copy().focus);
    EXPECT_EQ(f.bridge->state.copy().endsAtMs, now + 25 * kMinuteMs);
    // Starting emits exactly one event: session-changed carrying the session as compact JSON.
    EXPECT_EQ(event_lines(f.events), std::vector<std::string>{"session-changed " + dump_compact(to_json(expected))});

    // A second start, also of another kind, is refused and changes nothing.
    auto again = start_session(*f.core, false, 10, 5);
    ASSERT_FALSE(again);
    // The language was left at "tr", so the refusal text is Turkish.
    EXPECT_EQ(again.error(), "Zaten bir oturum çalışıyor");
    EXPECT_EQ(f.core->session.copy(), expected);

    // A session ended by time may be followed by a new one.
    f.core->session.with([](SessionInfo& s) { s.running = false; });
    EXPECT_TRUE(start_session(*f.core, false, 10, 5));
    EXPECT_EQ(f.core->session.copy().kind, "quick");
}

TEST(StopSession, NothingRunning)
{
    CoreFixture f;
    f.core->emergency.with([](auto& e) { e = EmergencyExitPrompt{"x", 1}; });
    ASSERT_TRUE(stop_session(*f.core));
    EXPECT_EQ(event_lines(f.events),
              std::vector<std::string>{"session-changed " + dump_compact(to_json(SessionInfo{}))});
    // Stopping with nothing running still succeeds, publishes an empty session and clears any
    // pending emergency-exit prompt. It records nothing and does not create the stats file.
    EXPECT_FALSE(f.core->emergency.copy());
    EXPECT_TRUE(f.core->stats.copy().sessions.empty());
    EXPECT_FALSE(std::filesystem::exists(f.core->stats_path));
}

TEST(StopSession, StrictModeRefusesOnlyFocus)
{
    for (const char* lang : {"tr", "en"}) {
        CoreFixture f;
        set_language_from(lang);
        f.core->settings.with([](Settings& s) { s.strictMode = true; });
        ASSERT_TRUE(start_session(*f.core, true, 25, 5));
        auto refused = stop_session(*f.core);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(),
                  std::string(lang) == "en"
                      ? "Strict mode is on: the session can't be stopped before it ends. Use the emergency exit."
                      : "Sıkı mod açık: oturum bitmeden durdurulamaz. Acil çıkışı kullan.");
        EXPECT_TRUE(f.core->session.copy().running);

        // Moving the same session into a break lifts the strict-mode refusal.
        f.core->session.with([](SessionInfo& s) { s.phase = "break"; });
        EXPECT_TRUE(stop_session(*f.core));
        EXPECT_FALSE(f.core->session.copy().running);
    }
    set_language_from("tr");
}

TEST(StopSession, CountsFocusAsTheRulesSay)
{
    struct Case {
        const char* name;
        bool pomodoro;
        std::uint64_t stop_after_ms;
        const char* phase;         // phase at the stop
        std::uint64_t accumulated; // focusAccumMs at the stop
        std::optional<std::uint64_t> recorded;
        bool completed;
    };
    // Focus below 10 s is dropped, and exactly 10 000 ms is kept. A stop after 30 minutes of a
    // 25-minute session records only 25 minutes and counts as completed. In a break, the recorded
    // focus is focusAccumMs, so 25 minutes counts as completed while 5 s is dropped.
    const Case cases[] = {
        {"quick stopped after 5 min", false, 5 * kMinuteMs, "focus", 0, 5 * kMinuteMs, false},
        {"quick stopped after 9 s", false, 9'000, "focus", 0, std::nullopt, false},
        {"quick stopped after 10 s", false, 10'000, "focus", 0, 10'000, false},
        {"stopped past the end, before the engine", false, 30 * kMinuteMs, "focus", 0, 25 * kMinuteMs, true},
        {"pomodoro stopped in a break", true, 27 * kMinuteMs, "break", 25 * kMinuteMs, 25 * kMinuteMs, true},
        {"pomodoro break with little focus", true, 1 * kMinuteMs, "break", 5'000, std::nullopt, false},
    };
    for (const Case& c : cases) {
        CoreFixture f;
        std::uint64_t start = f.clock.now_ms();
        ASSERT_TRUE(start_session(*f.core, c.pomodoro, 25, 5));
        // One event just before the start and two at or after it. The record's count of 2 below
        // matches the two events stamped from start onward.
        f.core->stats.with([&](Stats& s) {
            s.events = {{start - 1, "app", "before"}, {start, "app", "at"}, {start + 1, "site", "x.com"}};
        });
        f.core->session.with([&](SessionInfo& s) {
            s.phase = c.phase;
            s.focusAccumMs = c.accumulated;
        });
        f.clock.advance(c.stop_after_ms);
        // Clears the start's events so only the stop's events are checked.
        f.events.clear();
        ASSERT_TRUE(stop_session(*f.core)) << c.name;
        EXPECT_EQ(f.core->session.copy(), SessionInfo{}) << c.name;
        Stats stats = f.core->stats.copy();
        if (!c.recorded) {
            EXPECT_TRUE(stats.sessions.empty()) << c.name;
            // A stop too short to record emits only session-changed, with no celebration or pet
            // events.
            EXPECT_EQ(f.events.names(), std::vector<std::string>{"session-changed"}) << c.name;
            continue;
        }
        ASSERT_EQ(stats.sessions.size(), 1u) << c.name;
        EXPECT_EQ(
            stats.sessions[0],
            (SessionRecord{start, f.clock.now_ms(), *c.recorded, c.pomodoro ? "pomodoro" : "quick", 2, c.completed}))
            << c.name;
        EXPECT_EQ(stats.total_focus_ms, *c.recorded);
        EXPECT_EQ(stats.last_session_end_ms, f.clock.now_ms());
        // The recorded stats are also saved, and reloading them gives the same values.
        EXPECT_EQ(Stats::load(f.core->stats_path), stats) << c.name;
    }
}

TEST(StopSession, EventOrderAfterARecordedSession)
{
    CoreFixture f;
    std::vector<std::string> order;
    // The sync request comes between "pet-changed" and the hatch.
    test::rebuild_core(f, [&](Services& s) {
        s.spawn_sync = [&](Core&) { order.push_back("sync after " + std::to_string(f.events.events().size())); };
    });
    ASSERT_TRUE(start_session(*f.core, false, 120, 5));
    // 100 minutes of focus is recorded and, in this fixture, is enough for the level-2 hatch seen
    // below.
    f.clock.advance(100 * kMinuteMs);
    f.events.clear();
    ASSERT_TRUE(stop_session(*f.core));
    auto lines = event_lines(f.events);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 16), "session-changed ");
    EXPECT_EQ(lines[1], R"(dino-event {"kind":"celebrate"})");
    EXPECT_EQ(lines[2], "pet-changed null");
    EXPECT_EQ(lines[3], R"(dino-event {"kind":"hatched","level":2})");
    // The sync hook saw three events, so it ran after "pet-changed" and before the hatch event.
    EXPECT_EQ(order, std::vector<std::string>{"sync after 3"});
    auto shown = f.notifier.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Yumurta çatladı");
}

TEST(StopSession, ScheduledSessionHoldsOffItsSchedule)
{
    for (const char* kind : {"scheduled", "quick", "pomodoro"}) {
        CoreFixture f;
        f.core->session.with([&](SessionInfo& s) {
            s = SessionInfo{.running = true,
                            .kind = kind,
                            .phase = "focus",
                            .startedAtMs = 1,
                            .phaseStartedMs = 1,
                            .endsAtMs = 777,
                            .cycle = 1};
        });
        f.core->stop_session();
        // Only a session of kind "scheduled" sets scheduled_until to its endsAtMs (777) when
        // stopped; the other kinds leave it at 0.
        EXPECT_EQ(f.core->scheduled_until.copy(), std::string(kind) == "scheduled" ? 777u : 0u) << kind;
    }
}

TEST(RecordSession, KeepsTheNewestTwoThousand)
{
    CoreFixture f;
    f.core->stats.with([](Stats& s) {
        // Fills stats to the cap, with start times 0 to kMaxSessions - 1 and 1 ms of focus each.
        for (std::uint64_t i = 0; i < Stats::kMaxSessions; ++i)
            s.sessions.push_back({i, i, 1, "quick", 0, false});
        s.total_focus_ms = 5;
    });
    SessionInfo ended{
        .running = false, .kind = "quick", .phase = "focus", .startedAtMs = 9, .focusAccumMs = 60'000, .focusMin = 1};
    auto outcome = f.core->record_session(ended);
    // LevelChange{0, 0}: this recording does not move the level.
    EXPECT_EQ(outcome, (LevelChange{0, 0}));
    Stats s = f.core->stats.copy();
    ASSERT_EQ(s.sessions.size(), Stats::kMaxSessions);
    // The oldest record (start 0) is dropped to make room, so the list stays at the cap.
    EXPECT_EQ(s.sessions.front().start_ms, 1u);
    EXPECT_EQ(s.sessions.back().focus_ms, 60'000u);
    // 60 000 ms of focus meets focusMin of 1 minute, so the session counts as completed.
    EXPECT_TRUE(s.sessions.back().completed);
    // The running total grows by the new session only: 5 + 60 000.
    EXPECT_EQ(s.total_focus_ms, 60'005u);
}

TEST(UnfinishedSession, RecordsAnExpiredUncleanSession)
{
    const std::uint64_t start = 1'700'000'000'000;
    const SessionInfo quick{.running = true,
                            .kind = "quick",
                            .phase = "focus",
                            .startedAtMs = start,
                            .phaseStartedMs = start,
                            .endsAtMs = start + 30 * kMinuteMs,
                            .focusMin = 30,
                            .cycle = 1};
    SessionInfo pause = quick;
    pause.kind = "pomodoro";
    pause.phase = "break";
    pause.focusAccumMs = 25 * kMinuteMs;
    struct Case {
        const char* name;
        SessionInfo session;
        bool clean;
        std::uint64_t now;
        std::uint64_t written;
        std::optional<std::uint64_t> focus;
        std::uint64_t end;
    };
    // After an unclean exit, focus ends at the time the marker was written, capped at the
    // session's end. Written 10 minutes in gives 10 minutes ending at the write time. Written 45
    // minutes into a 30-minute session gives 30 minutes ending at endsAtMs. A crash in a break
    // counts focusAccumMs but ends at the write time. Nothing is recorded for a clean exit, for a
    // session whose end (start + 30) is still after now (start + 29), for focus under 10 s, or for
    // a session that is not running.
    const Case cases[] = {
        {"crashed 10 min in", quick, false, start + 60 * kMinuteMs, start + 10 * kMinuteMs, 10 * kMinuteMs,
         start + 10 * kMinuteMs},
        {"marker written after the end", quick, false, start + 60 * kMinuteMs, start + 45 * kMinuteMs, 30 * kMinuteMs,
         start + 30 * kMinuteMs},
        {"crashed in a break", pause, false, start + 60 * kMinuteMs, start + 28 * kMinuteMs, 25 * kMinuteMs,
         start + 28 * kMinuteMs},
        {"clean exit", quick, true, start + 60 * kMinuteMs, start + 10 * kMinuteMs, std::nullopt, 0},
        {"not yet ended (resumed instead)", quick, false, start + 29 * kMinuteMs, start + 10 * kMinuteMs, std::nullopt,
         0},
        {"crashed after 9 s", quick, false, start + 60 * kMinuteMs, start + 9'000, std::nullopt, 0},
        {"not running", SessionInfo{}, false, start + 60 * kMinuteMs, start, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        CoreFixture f;
        f.clock.set(c.now);
        GuardState marker{.session = c.session, .strict = false, .pid = 1, .exe = "", .cleanExit = c.clean};
        auto outcome = record_unfinished_session(*f.core, marker, c.written);
        Stats s = f.core->stats.copy();
        EXPECT_EQ(outcome.has_value(), c.focus.has_value()) << c.name;
        if (!c.focus) {
            EXPECT_TRUE(s.sessions.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(s.sessions.size(), 1u) << c.name;
        EXPECT_EQ(s.sessions[0].focus_ms, *c.focus) << c.name;
        EXPECT_EQ(s.sessions[0].end_ms, c.end) << c.name;
        // The stats' last end time follows the recorded end, not the clock.
        EXPECT_EQ(s.last_session_end_ms, c.end) << c.name;
    }
}

TEST(UnfinishedSession, MarkerWriteTimeComesFromTheFile)
{
    CoreFixture f;
    // With no marker file there is no write time.
    EXPECT_FALSE(session_marker_written_ms(f.core->data_dir));
    write_session_json(f.core->data_dir, GuardState{});
    auto written = session_marker_written_ms(f.core->data_dir);
    ASSERT_TRUE(written);
    // The real clock, not the fixture's, because the time comes from the file. The check allows
    // the file time to be up to 2 s ahead of now and up to 60 s behind it.
    auto now = SystemClock().now_ms();
    EXPECT_LE(*written, now + 2'000);
    EXPECT_GE(*written + 60'000, now);
}

} // namespace
} // namespace vx
