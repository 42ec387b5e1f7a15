#include <gtest/gtest.h>

#include "enforce/watcher.h"
#include "platform/path_text.h"
#include "platform/process_control.h"
#include "platform/process_table.h"
#include "platform/windows/standin.h"
#include "platform/windows/win_spawn.h"
#include "support/fakes.h"
#include "util/uuid.h"

namespace vx {
namespace {

using test::CoreFixture;

// The watcher on the system's own process table: a blocked stand-in and
// the child it started are both ended in the round the grace runs out.
TEST(WindowsWatcher, GraceThenTheProgramAndItsChildEndedWithinOneRound)
{
    test::TempDir dir;
    // A random tag makes both image names unique to this run.
    std::string tag = uuid_v4_hex().value().substr(0, 12);
    auto blocked = std::filesystem::absolute(dir / ("vxblk-" + tag + ".exe")).make_preferred();
    auto child = std::filesystem::absolute(dir / ("vxkid-" + tag + ".exe")).make_preferred();
    std::filesystem::copy_file(std::filesystem::absolute(VX_STANDIN), blocked);
    std::filesystem::copy_file(std::filesystem::absolute(VX_STANDIN), child);
    auto control = make_process_control();
    auto table = make_process_table();
    auto parent = win::start(blocked, {"--spawn", path_text(child)}, win::Detach::no);
    ASSERT_TRUE(parent);
    std::optional<std::uint32_t> kid;
    // Polls the table up to 200 times, 10 ms apart, until the child shows up under the parent's
    // id.
    for (int i = 0; i < 200 && !kid; ++i) {
        for (const auto& p : table->refresh())
            if (p.parent == parent->pid() && p.image_name == "vxkid-" + tag + ".exe")
                kid = p.pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(kid);

    Settings settings = Settings::defaults();
    // The rule's name is in upper case while the file is lower case, so matching is expected to
    // ignore case.
    settings.profiles[0].customApps = {{"r1", "Stand-in", "VXBLK-" + tag + ".EXE", std::nullopt, std::nullopt}};
    CoreFixture f(settings);
    {
        auto held = f.core->settings.lock();
        f.core->apply_settings(held);
    }
    Watcher watcher(*f.core, f.watch, *table, *control);
    f.core->session.with([&](SessionInfo& s) {
        s = SessionInfo{.running = true,
                        .kind = "quick",
                        .phase = "focus",
                        .startedAtMs = f.clock.now_ms(),
                        .phaseStartedMs = f.clock.now_ms(),
                        .endsAtMs = f.clock.now_ms() + 60'000};
        f.core->set_session(s);
    });
    watcher.round();
    EXPECT_EQ(f.watch->copy().names, std::vector<std::string>{"Stand-in"});
    f.clock.advance(29'000);
    watcher.round();
    EXPECT_TRUE(table->lookup(parent->pid()));
    EXPECT_TRUE(table->lookup(*kid));

    f.clock.advance(1'000);
    watcher.round();
    EXPECT_FALSE(table->lookup(parent->pid()));
    EXPECT_FALSE(table->lookup(*kid));
    EXPECT_EQ(f.events.names().back(), "blocked");
    // Ends the child even if it survived, so it doesn't outlive a failed run.
    control->end_process(*kid);
}

} // namespace
} // namespace vx
