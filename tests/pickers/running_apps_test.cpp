#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "test_helpers.h"
#include "pickers/linux/platform_process_source.h"
#include "pickers/pickers.h"
#include "pickers/running_apps.h"
#include "support/fakes.h"
#include "util/uuid.h"

extern char** environ;

namespace vx {
namespace {

class FakeProcesses final : public RunningProcessSource {
public:
    std::vector<RunningProcess> processes;
    std::uint32_t own = 1;
    std::vector<RunningProcess> snapshot() override { return processes; }
    std::uint32_t own_pid() override { return own; }
};

TEST(CollectRunningApps, FiltersDedupsAndSorts)
{
    test::EnvGuard windir("WINDIR", std::nullopt);
    FakeProcesses table;
    table.own = 10;
    table.processes = {
        {10, "/opt/vornelix/vornelix"},            // this program: skipped
        {11, "/opt/vornelix/vornelix"},            // another copy: listed
        {12, std::nullopt},                        // no path
        {13, "C:\\Windows\\explorer.exe"},         // system folder
        {14, "C:\\Windows.old\\legacy.exe"},       // prefix of the system folder
        {15, "/opt/zed/Editor.EXE"},
        {16, "/opt/other/editor.exe"},             // same image name: first wins
        {17, "/usr/lib/chromium/chromium"},
        {18, "/usr/lib/chromium/chromium"},        // many processes, one entry
        {19, "/usr/bin/python3.11"},
        {20, "/opt/tools/"},                       // no file name
        {21, "/opt/b/Same"},
        {22, "/opt/a/same.sh"},                    // equal lower-cased name: found order
        {23, "/usr/lib/wine/wine64-preloader", "Notepad++.exe"}, // named as the watcher names it
        {24, "/usr/lib/wine/wine64-preloader", "notepad++.EXE"},
    };
    auto list = collect_running_apps(table);
    std::vector<AppEntry> expected = {
        {"chromium", "chromium.exe", "/usr/lib/chromium/chromium"},
        {"Editor", "Editor.EXE", "/opt/zed/Editor.EXE"},
        {"Notepad++", "Notepad++.exe", "/usr/lib/wine/wine64-preloader"},
        {"python3.11", "python3.11.exe", "/usr/bin/python3.11"},
        {"Same", "Same.exe", "/opt/b/Same"},
        {"same.sh", "same.sh.exe", "/opt/a/same.sh"},
        {"vornelix", "vornelix.exe", "/opt/vornelix/vornelix"},
    };
    EXPECT_EQ(list, expected);
}

TEST(CollectRunningApps, NothingLeftGivesAnEmptyList)
{
    FakeProcesses table;
    table.own = 5;
    table.processes = {{5, "/opt/me"}, {6, std::nullopt}};
    EXPECT_TRUE(collect_running_apps(table).empty());
    EXPECT_EQ(dump_compact(to_json(collect_running_apps(table))), "[]");
}

// A copy of sleep under a name no other process has, started for real.
class UniqueProgram {
public:
    UniqueProgram()
    {
        name_ = "vx-pickers-" + uuid_v4_hex().value().substr(0, 12);
        path_ = dir_ / name_;
        std::filesystem::copy_file("/bin/sleep", path_);
        std::string program = path_.string();
        char* argv[] = {program.data(), const_cast<char*>("30"), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid_ = 0;
        // The kernel shows the new image once exec has happened.
        for (int i = 0; i < 200 && pid_ != 0; ++i) {
            std::error_code error;
            if (std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", error) == path_)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~UniqueProgram()
    {
        if (pid_ != 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }
    std::string path() const { return path_.string(); }
    pid_t pid() const { return pid_; }

private:
    test::TempDir dir_;
    std::string name_;
    std::filesystem::path path_;
    pid_t pid_ = 0;
};

TEST(ListRunningApps, ListsAProgramStartedOnThisMachine)
{
    UniqueProgram program;
    ASSERT_NE(program.pid(), 0);
    OrderedJson list = list_running_apps_json();
    ASSERT_TRUE(list.is_array());
    const OrderedJson* found = nullptr;
    for (const auto& entry : list) {
        if (entry.at("path") == program.path())
            found = &entry;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->at("name"), program.name());
    EXPECT_EQ(found->at("exe"), program.name() + ".exe");
}

TEST(PlatformProcessSource, GivesPathsOfLiveProcessesAndOwnId)
{
    UniqueProgram program;
    PlatformProcessSource table;
    EXPECT_EQ(table.own_pid(), static_cast<std::uint32_t>(::getpid()));
    bool seen = false;
    for (const auto& process : table.snapshot())
        seen = seen || (process.pid == static_cast<std::uint32_t>(program.pid()) && process.path == program.path() &&
                        process.image_name == program.name() + ".exe");
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace vx
