/*
 * Tests quit_from_tray, which refuses to quit only when strict mode is on and a focus session is
 * running, showing a localized notification instead. Otherwise it stops the session and records
 * it, writes the session marker with cleanExit set, and only then calls the hosts-removal callback
 * once. The language is process-wide and set per case, so it is reset to "tr" at the end.
 */
#include <gtest/gtest.h>

#include "core/core.h"
#include "core/quit.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::CoreFixture;

// Builds a running pomodoro session that started two minutes before now and ends ten minutes after
// it. With the clock left unchanged, stopping it records 120 000 ms of focus.
SessionInfo running(const char* phase, std::uint64_t now)
{
    return {.running = true,
            .kind = "pomodoro",
            .phase = phase,
            .startedAtMs = now - 120'000,
            .phaseStartedMs = now - 120'000,
            .endsAtMs = now + 600'000,
            .focusMin = 25,
            .breakMin = 5,
            .cycle = 1};
}

TEST(QuitFromTray, RefusesOnlyStrictFocus)
{
    struct Case {
        const char* what;
        bool strict;
        const char* phase; // nullptr: no session
        bool english;
        QuitOutcome expected;
    } cases[] = {
        {"strict focus", true, "focus", false, QuitOutcome::refused},
        {"strict focus, English", true, "focus", true, QuitOutcome::refused},
        {"strict break", true, "break", false, QuitOutcome::quit},
        {"focus without strict", false, "focus", false, QuitOutcome::quit},
        {"no session", true, nullptr, false, QuitOutcome::quit},
    };
    for (const Case& c : cases) {
        CoreFixture f;
        set_language_from(c.english ? "en" : "tr");
        f.core->settings.with([&](Settings& s) { s.strictMode = c.strict; });
        if (c.phase)
            f.core->session.with([&](SessionInfo& s) { s = running(c.phase, f.clock.now_ms()); });
        int removals = 0;
        // The callback stands in for removing the hosts block and counts how many times it is
        // called.
        QuitOutcome outcome = quit_from_tray(*f.core, [&](Core&) { ++removals; });
        EXPECT_EQ(outcome, c.expected) << c.what;
        auto marker = read_session_json(f.core->data_dir);
        if (outcome == QuitOutcome::refused) {
            auto shown = f.notifier.shown();
            ASSERT_EQ(shown.size(), 1u) << c.what;
            EXPECT_EQ(shown[0].first, c.english ? "Strict mode is on" : "Sıkı mod açık");
            EXPECT_EQ(shown[0].second,
                      c.english ? "The app can't be closed during a focus session."
                                : "Quor oturumu sürerken uygulama kapatılamaz.");
            EXPECT_TRUE(f.core->session.copy().running) << c.what;
            EXPECT_EQ(removals, 0);
            // On refusal, the marker is either absent or not marked as a clean exit.
            EXPECT_FALSE(marker && marker->cleanExit);
        } else {
            EXPECT_TRUE(f.notifier.shown().empty()) << c.what;
            EXPECT_FALSE(f.core->session.copy().running) << c.what;
            EXPECT_EQ(removals, 1);
            ASSERT_TRUE(marker) << c.what;
            EXPECT_TRUE(marker->cleanExit) << c.what;
            // The marker holds the session as it was after the stop, so it is no longer running.
            EXPECT_FALSE(marker->session.running) << c.what;
        }
    }
    set_language_from("tr");
}

TEST(QuitFromTray, RecordsAStoppedSessionBeforeMarkingTheExit)
{
    CoreFixture f;
    f.core->session.with([&](SessionInfo& s) { s = running("focus", f.clock.now_ms()); });
    // A null removal callback is accepted.
    EXPECT_EQ(quit_from_tray(*f.core, nullptr), QuitOutcome::quit);
    auto stats = f.core->stats.copy();
    ASSERT_EQ(stats.sessions.size(), 1u);
    // 120 000 ms is the time between the start (now - 120 000) and the unchanged clock.
    EXPECT_EQ(stats.sessions[0].focus_ms, 120'000u);
}

// The hosts block goes last: by then the session is recorded and the marker
// says the exit is clean, so a guardian started nothing even if the removal
// hangs on an elevation prompt.
TEST(QuitFromTray, RemovesTheHostsBlockAfterTheStopAndTheCleanMarker)
{
    CoreFixture f;
    f.core->session.with([&](SessionInfo& s) { s = running("focus", f.clock.now_ms()); });
    bool removal_ran = false;
    quit_from_tray(*f.core, [&](Core& core) {
        removal_ran = true;
        EXPECT_FALSE(core.session.copy().running);
        EXPECT_EQ(core.stats.copy().sessions.size(), 1u);
        auto marker = read_session_json(core.data_dir);
        ASSERT_TRUE(marker);
        EXPECT_TRUE(marker->cleanExit);
        EXPECT_FALSE(marker->session.running);
        // The in-memory guard state is already marked clean, matching the file on disk.
        EXPECT_TRUE(core.guard.copy().cleanExit);
    });
    EXPECT_TRUE(removal_ran);
}

} // namespace
} // namespace vx
