/*
 * Checks the Linux process table and process control against live processes. A refresh must list
 * this test binary with an image name ending in .exe, its parent and its path, and lookup must
 * find one pid. A copy of sleep is started, its file deleted and the process killed, and its name
 * and path must hold throughout. Also checks the pure helpers that derive an image name from an
 * executable path and a command line, and that parse pid directory names.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/linux/proc_reader.h"
#include "platform/linux/spawn.h"
#include "platform/process_control.h"
#include "platform/process_table.h"
#include "support/fakes.h"
#include "util/uuid.h"

namespace vx {
namespace {

TEST(LinuxProcessTable, NamesThisProcessAndItsParent)
{
    auto table = make_process_table();
    const auto& all = table->refresh();
    auto self = std::find_if(all.begin(), all.end(),
                             [](const ProcessEntry& p) { return p.pid == static_cast<std::uint32_t>(::getpid()); });
    ASSERT_NE(self, all.end());
    // The image name is the executable's file name with .exe appended, so Linux names match the
    // Windows-style names compared elsewhere.
    EXPECT_EQ(self->image_name, "test_platform.exe");
    EXPECT_EQ(self->parent, static_cast<std::uint32_t>(::getppid()));
    ASSERT_TRUE(self->path);
    EXPECT_TRUE(self->path->ends_with("/test_platform"));
    EXPECT_EQ(table->lookup(static_cast<std::uint32_t>(::getpid()))->image_name, "test_platform.exe");
    // Pid 0 is never a listed process, so lookup gives an empty result.
    EXPECT_FALSE(table->lookup(0));
    // Without parents the names stay.
    const auto& light = table->refresh(WithParents::no);
    EXPECT_TRUE(std::any_of(light.begin(), light.end(),
                            [](const ProcessEntry& p) { return p.image_name == "test_platform.exe" && !p.parent; }));
}

TEST(LinuxProcessTable, ImageNameCases)
{
    // The file name gets .exe unless it already ends in .exe in any case, as GAME.EXE shows. For a
    // wine loader the last component of the second argument is used, whether it is written with
    // backslashes or with slashes.
    EXPECT_EQ(linux_proc::image_name_of("/usr/bin/firefox-esr", ""), "firefox-esr.exe");
    EXPECT_EQ(linux_proc::image_name_of("/opt/Game/GAME.EXE", ""), "GAME.EXE");
    EXPECT_EQ(linux_proc::image_name_of("/usr/lib/wine/wine64-preloader", "C:\\Program Files\\Steam\\steam.exe"),
              "steam.exe");
    EXPECT_EQ(linux_proc::image_name_of("/usr/bin/wine", "/home/u/.wine/drive_c/app.exe"), "app.exe");
    // parse_pid accepts only all-digit names above zero, so entries such as self or 12x are
    // rejected.
    EXPECT_EQ(linux_proc::parse_pid("123"), 123u);
    EXPECT_EQ(linux_proc::parse_pid("0"), std::nullopt);
    EXPECT_EQ(linux_proc::parse_pid("self"), std::nullopt);
    EXPECT_EQ(linux_proc::parse_pid("12x"), std::nullopt);
}

TEST(LinuxProcessControl, DeletedExecutableAndEnding)
{
    test::TempDir dir;
    auto copy = dir / ("vxdeleted-" + uuid_v4_hex().value().substr(0, 12));
    std::filesystem::copy_file("/bin/sleep", copy);
    auto child = linux_spawn::start(copy, {"600"}, linux_spawn::Detach::no);
    ASSERT_TRUE(child);
    auto pid = static_cast<std::uint32_t>(*child);
    auto control = make_process_control();
    auto table = make_process_table();
    // The name is the file's, not the kernel's 15-byte command name.
    for (int i = 0; i < 100 && !control->process_alive(pid, copy.filename().string() + ".exe"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(control->process_alive(pid, copy.filename().string() + ".EXE"));
    // The file is removed while the child still runs, so the lookup that follows reads an
    // executable that is no longer on disk.
    std::filesystem::remove(copy);
    auto entry = table->lookup(pid);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->path, copy.string()); // " (deleted)" is not part of the path

    EXPECT_EQ(control->end_process(pid), EndOutcome::ended);
    EXPECT_FALSE(control->process_alive(pid, copy.filename().string() + ".exe"));
    // end_process stops the child with SIGKILL, and wait_exit reports a death by signal as 128
    // plus the signal number.
    EXPECT_EQ(linux_spawn::wait_exit(*child), 128 + SIGKILL);
    // Once the child has been reaped, a second end_process reports gone rather than failed.
    EXPECT_EQ(control->end_process(pid), EndOutcome::gone);
    EXPECT_FALSE(control->process_alive(0, ""));
}

} // namespace
} // namespace vx
