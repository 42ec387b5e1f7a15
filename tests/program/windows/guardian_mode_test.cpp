#include <gtest/gtest.h>

#include "core/guardian_launch.h"
#include "core/session_marker.h"
#include "platform/path_text.h"
#include "platform/process_control.h"
#include "platform/windows/standin.h"
#include "platform/windows/win_spawn.h"
#include "support/fakes.h"
#include "util/clock.h"

namespace vx {
namespace {

using test::TempDir;

// vornelix.exe as guardian over a real stand-in: a killed program is
// started again at once, a second kill waits out the spacing, and the
// session's end stops the guardian.
TEST(GuardianProgram, RestartsAnEndedProgramEightSecondsApart)
{
    TempDir dir;
    auto base = std::filesystem::absolute(dir.path());
    auto standin = base / "Program Files & Co" / "vxguarded.exe";
    std::filesystem::create_directories(standin.parent_path());
    std::filesystem::copy_file(std::filesystem::absolute(VX_STANDIN), standin);
    auto log = base / "starts.log";
    test::ScopedVariable logging(L"VX_STANDIN_LOG", log.native());
    auto control = make_process_control();
    auto first = win::start(standin, {}, win::Detach::no);
    ASSERT_TRUE(first);

    SystemClock clock;
    GuardState marker{.session
                      = {.running = true, .kind = "quick", .phase = "focus", .endsAtMs = clock.now_ms() + 12'500},
                      .strict = true,
                      .pid = static_cast<std::uint32_t>(first->pid()),
                      .exe = path_text(standin)};
    auto data = base / "Şükrü data";
    write_session_json(data, marker);
    auto guardian = win::start(std::filesystem::absolute(VX_PROGRAM), {"--guardian", path_text(data)}, win::Detach::no);
    ASSERT_TRUE(guardian);

    ASSERT_EQ(test::wait_for_starts(log, 1, 2'000).size(), 1u);
    for (int i = 0; i < 60 && !guardian_running(*control, data); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(guardian_running(*control, data));
    EXPECT_EQ(test::read_text(guardian_pid_path(data)), std::to_string(guardian->pid()));
    // A second guardian for the folder gives way at once.
    auto second = win::start(std::filesystem::absolute(VX_PROGRAM), {"--guardian", path_text(data)}, win::Detach::no);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->wait_exit(), 0);

    auto kill_start = std::chrono::steady_clock::now();
    ASSERT_EQ(control->end_process(first->pid()), EndOutcome::ended);
    auto after_kill = test::wait_for_starts(log, 2, 3'000);
    ASSERT_EQ(after_kill.size(), 2u) << "not restarted";
    EXPECT_LT(std::chrono::steady_clock::now() - kill_start, std::chrono::milliseconds(3'000));
    EXPECT_EQ(after_kill[1].args, std::vector<std::string>{"--minimized"});

    // The restarted one ends at once: the next start waits out the spacing.
    ASSERT_EQ(control->end_process(after_kill[1].pid), EndOutcome::ended);
    auto all = test::wait_for_starts(log, 3, 10'000);
    ASSERT_EQ(all.size(), 3u) << "not restarted a second time";
    EXPECT_GE(all[2].ms - all[1].ms, 8'000 - 150); // start-up jitter of the stand-in
    for (const auto& start : all)
        control->end_process(start.pid);

    // The marker's end stops it; it leaves no pid file.
    EXPECT_EQ(guardian->wait_exit(), 0);
    EXPECT_FALSE(std::filesystem::exists(guardian_pid_path(data)));
    EXPECT_FALSE(guardian_running(*control, data));
}

} // namespace
} // namespace vx
