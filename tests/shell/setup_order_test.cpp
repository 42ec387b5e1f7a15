/*
 * Drives `run_setup` with a fake `SetupSteps` that appends a name for each step it performs, then
 * compares the whole sequence of calls. Flags on the fake decide whether the state or tray step
 * fails, and what the autostart questions answer. Each case checks which optional steps follow the
 * fixed head, which are hide, autostart and companion. The failure cases check that the run stops
 * and returns the step's error.
 */
#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <vector>

#include "shell/setup_order.h"

namespace vx {
namespace {

// Records each step by name; the tray's result and the autostart answers
// are set per case.
class RecordingSteps final : public SetupSteps {
public:
    // The steps in the order they were called; the autostart questions add nothing to it.
    std::vector<std::string> calls;
    bool tray_fails = false;
    bool state_fails = false;
    bool launch_wanted = false;
    // Either a yes or no answer, or an error for a registration that could not be read.
    std::expected<bool, std::string> registered = false;

    std::expected<void, std::string> start_state() override
    {
        calls.push_back("state");
        if (state_fails)
            return std::unexpected("no data folder");
        return {};
    }
    void start_bridge_listener() override { calls.push_back("bridge"); }
    void register_core() override { calls.push_back("register"); }
    void spawn_sync() override { calls.push_back("sync"); }
    void start_watcher() override { calls.push_back("watcher"); }
    void start_engine() override { calls.push_back("engine"); }
    void announce_recovered_session() override { calls.push_back("recovered"); }
    std::expected<void, std::string> create_tray() override
    {
        calls.push_back("tray");
        if (tray_fails)
            return std::unexpected("no tray");
        return {};
    }
    void hide_main_window() override { calls.push_back("hide"); }
    bool launch_at_startup_wanted() override { return launch_wanted; }
    std::expected<bool, std::string> autostart_registered() override { return registered; }
    void register_autostart() override { calls.push_back("autostart"); }
    void sync_companion() override { calls.push_back("companion"); }
};

using Calls = std::vector<std::string>;
// The steps that every successful start runs, in this order, before any optional step.
const Calls kHead = {"state", "bridge", "register", "sync", "watcher", "engine", "recovered", "tray"};

Calls with_head(Calls tail)
{
    Calls all = kHead;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

// Only the exact argument "--minimized" adds hide. Autostart is written only when it is wanted and
// read back as false; an error or a present entry leaves it alone.
TEST(SetupOrder, StepsRunInOrderWithTheirDecisions)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool launch_wanted;
        std::expected<bool, std::string> registered;
        Calls expected;
    };
    // clang-format off
    const Case cases[] = {
        {"plain start", {"vornelix"}, false, false, with_head({"companion"})},
        {"--minimized hides the main window", {"vornelix", "--minimized"}, false, false,
         with_head({"hide", "companion"})},
        {"a similar argument does not", {"vornelix", "--minimized=1", "-minimized"}, false, false,
         with_head({"companion"})},
        {"a missing registration is repaired", {"vornelix"}, true, false, with_head({"autostart", "companion"})},
        {"a present one is left alone", {"vornelix"}, true, true, with_head({"companion"})},
        {"an unwanted one is not removed at start", {"vornelix"}, false, true, with_head({"companion"})},
        {"one that cannot be read is not written", {"vornelix"}, true, std::unexpected("access denied"),
         with_head({"companion"})},
        {"all at once", {"vornelix", "--minimized"}, true, false, with_head({"hide", "autostart", "companion"})},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSteps steps;
        steps.launch_wanted = c.launch_wanted;
        steps.registered = c.registered;
        // Every case here must succeed, so only the recorded order is being tested.
        ASSERT_TRUE(run_setup(steps, c.args).has_value());
        EXPECT_EQ(steps.calls, c.expected);
    }
}

// The tray fails even though minimized and autostart are both asked for, so the recorded calls
// stopping at kHead shows that hide, autostart and companion are skipped.
TEST(SetupOrder, ATrayErrorEndsTheStartBeforeTheLaterSteps)
{
    RecordingSteps steps;
    steps.tray_fails = true;
    steps.launch_wanted = true;
    std::vector<std::string> args = {"vornelix", "--minimized"};
    auto result = run_setup(steps, args);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "no tray");
    EXPECT_EQ(steps.calls, kHead);
}

// A state that can't be made ends the start with its error: nothing that
// would read it runs.
TEST(SetupOrder, AFailedStateEndsTheStartAtOnce)
{
    RecordingSteps steps;
    steps.state_fails = true;
    // With empty arguments the run still stops after the state step and returns its error
    // unchanged.
    auto done = run_setup(steps, {});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "no data folder");
    EXPECT_EQ(steps.calls, Calls{"state"});
}

} // namespace
} // namespace vx
