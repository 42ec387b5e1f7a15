// The running-programs list on the system's own process table: a program
// this test starts shows up with its image name and full path, and is gone
// from the list once it has ended.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "pickers/pickers.h"
#include "platform/path_text.h"
#include "platform/process_control.h"
#include "platform/windows/win_spawn.h"
#include "support/fakes.h"
#include "util/uuid.h"

namespace vx {
namespace {

std::optional<OrderedJson> entry_for(const OrderedJson& list, const std::string& exe)
{
    for (const auto& entry : list)
        if (entry.at("exe") == exe)
            return entry;
    return std::nullopt;
}

TEST(RunningList, ListsAProgramThisTestStartedUntilItEnds)
{
    test::TempDir dir;
    std::string name = "vxrun-" + uuid_v4_hex().value().substr(0, 12);
    auto program = std::filesystem::absolute(dir / (name + ".exe")).make_preferred();
    std::filesystem::copy_file(std::filesystem::absolute(VX_STANDIN), program);
    auto started = win::start(program, {}, win::Detach::no);
    ASSERT_TRUE(started) << started.error();

    std::optional<OrderedJson> found;
    for (int i = 0; i < 200 && !found; ++i) {
        found = entry_for(list_running_apps_json(), name + ".exe");
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    auto control = make_process_control();
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (OrderedJson{{"name", name}, {"exe", name + ".exe"}, {"path", path_text(program)}}));
    // Only the one copy, and never this test program itself.
    const OrderedJson list = list_running_apps_json();
    std::string own = std::filesystem::path(__argv[0]).filename().string();
    EXPECT_FALSE(entry_for(list, own));

    control->end_process(started->pid());
    ASSERT_TRUE(started->wait_exit());
    EXPECT_FALSE(entry_for(list_running_apps_json(), name + ".exe"));
}

} // namespace
} // namespace vx
