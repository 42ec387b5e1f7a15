#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "pickers/linux/system_programs.h"
#include "pickers/pickers.h"
#include "pickers/running_apps.h"
#include "support/fakes.h"
#include "test_helpers.h"
#include "util/uuid.h"

extern char** environ;

namespace vx {
namespace {

// A process table row; an empty image name is taken from the path.
ProcessEntry process(std::uint32_t pid, std::optional<std::string> path, std::string image_name = {})
{
    return ProcessEntry{.pid = pid, .image_name = std::move(image_name), .path = std::move(path)};
}

TEST(CollectRunningApps, FiltersDedupsAndSorts)
{
    test::EnvGuard windir("WINDIR", std::nullopt);
    const std::vector<ProcessEntry> table = {
        process(10, "/opt/vornelix/vornelix"),      // this program: skipped
        process(11, "/opt/vornelix/vornelix"),      // another copy: listed
        process(12, std::nullopt),                  // no path
        process(13, "C:\\Windows\\explorer.exe"),   // system folder
        process(14, "C:\\Windows.old\\legacy.exe"), // prefix of the system folder
        process(15, "/opt/zed/Editor.EXE"),
        process(16, "/opt/other/editor.exe"), // same image name: first wins
        process(17, "/usr/lib/chromium/chromium"),
        process(18, "/usr/lib/chromium/chromium"), // many processes, one entry
        process(19, "/usr/bin/python3.11"),
        process(20, "/opt/tools/"), // no file name
        process(21, "/opt/b/Same"),
        process(22, "/opt/a/same.sh"),                                  // equal lower-cased name: found order
        process(23, "/usr/lib/wine/wine64-preloader", "Notepad++.exe"), // named as the watcher names it
        process(24, "/usr/lib/wine/wine64-preloader", "notepad++.EXE"),
    };
    auto list = collect_running_apps(table, 10, is_in_windows_dir);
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
    const std::vector<ProcessEntry> table = {process(5, "/opt/me"), process(6, std::nullopt)};
    EXPECT_TRUE(collect_running_apps(table, 5, is_in_windows_dir).empty());
    EXPECT_EQ(dump_compact(to_json(collect_running_apps(table, 5, is_in_windows_dir))), "[]");
}

// Linux: the user's session services (audio server, bus, the shell's
// helpers) are no programs to block; a browser whose real executable lives
// under /usr/lib is.
TEST(CollectRunningApps, LeavesOutTheSystemsOwnProgramsOnLinux)
{
    CommandIndex commands;
    commands.names = {"firefox-esr", "chromium", "libreoffice", "python3"};
    commands.target_folders = {"/usr/lib/libreoffice/program"};
    const std::vector<ProcessEntry> table = {
        process(2, "/usr/lib/systemd/systemd"), // service manager
        process(3, "/usr/bin/dbus-daemon"),     // session bus
        process(4, "/usr/bin/pipewire"),        // audio server
        process(5, "/usr/libexec/gvfsd"),       // a shell helper
        process(6, "/usr/libexec/xdg-desktop-portal-gtk"),
        process(7, "/usr/lib/xorg/Xorg"), // display server
        process(8, "/usr/bin/Xwayland"),
        process(9, "/usr/bin/gnome-shell"), // window manager
        process(10, "/usr/sbin/cupsd"),
        process(11, "/sbin/agetty"),
        process(12, "/lib64/ld-linux-x86-64.so.2"),
        process(13, "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess"),
        process(14, "/usr/lib/firefox-esr/firefox-esr"), // a command of that name
        process(15, "/usr/lib/chromium/chromium"),
        process(16, "/usr/lib/libreoffice/program/soffice.bin"), // a command leads into its folder
        process(17, "/usr/bin/python3.11"),
        process(18, "/home/me/Games/game"),
        process(19, "/usr/lib/wine/wine64-preloader", "Notepad++.exe"), // Wine: named by its program
    };
    auto list
        = collect_running_apps(table, 1, [&](std::string_view path) { return is_system_program(path, commands); });
    std::vector<std::string> paths;
    for (const AppEntry& entry : list)
        paths.push_back(entry.exe + " " + entry.path);
    EXPECT_EQ(paths,
              (std::vector<std::string>{
                  "chromium.exe /usr/lib/chromium/chromium",
                  "firefox-esr.exe /usr/lib/firefox-esr/firefox-esr",
                  "game.exe /home/me/Games/game",
                  "Notepad++.exe /usr/lib/wine/wine64-preloader",
                  "python3.11.exe /usr/bin/python3.11",
                  "soffice.bin.exe /usr/lib/libreoffice/program/soffice.bin",
              }));
}

TEST(CommandIndex, NamesAndSymlinkTargetsOfThePathLeavingOutSbin)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::create_directories(dir / "sbin");
    std::filesystem::create_directories(dir / "lib/office/program");
    test::write_text(dir / "bin/plain", "");
    test::write_text(dir / "sbin/admin", "");
    test::write_text(dir / "lib/office/program/office.bin", "");
    std::filesystem::create_symlink(dir / "lib/office/program/office.bin", dir / "bin/office");
    auto index = CommandIndex::from_path((dir / "bin").string() + ":" + (dir / "sbin").string() + "::/nonexistent");
    EXPECT_EQ(index.names, (std::set<std::string, std::less<>>{"office", "plain"}));
    EXPECT_EQ(index.target_folders,
              (std::set<std::string, std::less<>>{std::filesystem::canonical(dir / "lib/office/program").string()}));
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

    // Whatever else runs here, nothing of the service folders is offered.
    for (const auto& entry : list) {
        std::string path = entry.at("path");
        for (std::string_view folder : {"/usr/libexec/", "/usr/sbin/", "/sbin/"})
            EXPECT_FALSE(path.starts_with(folder)) << path;
        EXPECT_NE(entry.at("exe"), "dbus-daemon.exe");
        EXPECT_NE(entry.at("exe"), "Xvfb.exe");
    }
}

// The pickers read the table without parent ids; paths and image names are there.
TEST(ListRunningApps, TheTableWithoutParentsGivesPathsAndImageNames)
{
    UniqueProgram program;
    auto table = make_process_table();
    bool seen = false;
    for (const auto& entry : table->refresh(WithParents::no))
        seen = seen
            || (entry.pid == static_cast<std::uint32_t>(program.pid()) && entry.path == program.path()
                && entry.image_name == program.name() + ".exe");
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace vx
