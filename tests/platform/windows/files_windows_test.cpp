/*
 * Checks the Windows side of the file helpers and folders. Private temporary files each get a new
 * folder, which removal takes away. Reads tell a missing file from an unreadable one,
 * replace_file_content rewrites whole files and leaves no side files, and lock_for_update holds
 * off a second writer until released. remove_stale_replacements deletes only files matching the
 * replacement pattern, and the system folders follow their environment variables. UTF-8 text is
 * also round-tripped through paths.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "platform/elevation.h"
#include "platform/path_text.h"
#include "platform/private_files.h"
#include "platform/windows/standin.h"
#include "platform/windows/user_folders.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::read_text;
using test::ScopedVariable;
using test::TempDir;
using test::write_text;

TEST(WindowsPrivateFiles, RequestFilesAreNewEachTimeAndReadBackWhole)
{
    std::set<std::filesystem::path> paths;
    for (int i = 0; i < 3; ++i) {
        auto path = write_private_temp_file("quor-hosts.json", R"({"domains":["example.com"]})");
        ASSERT_TRUE(path) << path.error();
        EXPECT_EQ(path_text(path->filename()), "quor-hosts.json");
        EXPECT_TRUE(path_text(path->parent_path().filename()).starts_with("vornelix-"));
        EXPECT_EQ(read_regular_file(*path, 1024), R"({"domains":["example.com"]})");
        paths.insert(*path);
    }
    // Three distinct paths show that each call made a new folder, even for the same file name.
    EXPECT_EQ(paths.size(), 3u);
    for (const auto& path : paths) {
        remove_private_temp_file(path);
        // Removing the file also removes its folder.
        EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
    }
}

TEST(WindowsPrivateFiles, ReadingTellsMissingFromUnreadableAndRefusesFolders)
{
    TempDir dir;
    write_text(dir / "hosts", "127.0.0.1 localhost\r\n");
    EXPECT_EQ(read_regular_file(dir / "hosts", 1024), "127.0.0.1 localhost\r\n");
    // read_regular_file gives nullopt for a folder and for a missing file alike; read_file_state
    // below tells them apart.
    EXPECT_EQ(read_regular_file(dir.path(), 1024), std::nullopt);
    EXPECT_EQ(read_regular_file(dir / "missing", 1024), std::nullopt);

    FileRead ok = read_file_state(dir / "hosts");
    EXPECT_EQ(ok.state, ReadState::ok);
    EXPECT_EQ(ok.text, "127.0.0.1 localhost\r\n");
    EXPECT_EQ(read_file_state(dir / "missing").state, ReadState::missing);
    // A missing parent folder counts as missing, not unreadable.
    EXPECT_EQ(read_file_state(dir / "no folder" / "hosts").state, ReadState::missing);
    EXPECT_EQ(read_file_state(dir.path()).state, ReadState::unreadable);
}

TEST(WindowsPrivateFiles, ReplacingKeepsNothingBehind)
{
    TempDir dir;
    auto hosts = dir / "hosts";
    // The old text is longer than the new, so any tail kept from it would show in the read below.
    write_text(hosts, "old text that is longer");
    ASSERT_TRUE(replace_file_content(hosts, "new"));
    EXPECT_EQ(read_text(hosts), "new");
    ASSERT_TRUE(replace_file_content(dir / "created", "block"));
    EXPECT_EQ(read_text(dir / "created"), "block");
    int files = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // Exactly two entries, hosts and created, show that no temporary or backup file was left
    // beside them.
    EXPECT_EQ(files, 2);
    // A target whose folder does not exist fails with a non-empty message.
    auto failed = replace_file_content(dir / "no folder" / "hosts", "x");
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
}

TEST(WindowsPrivateFiles, UpdateLockMakesASecondWriterWait)
{
    TempDir dir;
    auto hosts = dir / "hosts";
    write_text(hosts, "127.0.0.1 localhost\r\n");
    std::atomic<bool> second_has_it{false};
    std::thread second;
    {
        // The first lock lives until this block ends, and the second thread must wait inside
        // lock_for_update until then.
        auto first = lock_for_update(hosts);
        ASSERT_TRUE(first) << first.error();
        second = std::thread([&] {
            auto lock = lock_for_update(hosts);
            EXPECT_TRUE(lock) << lock.error();
            second_has_it = true;
        });
        // 300 ms gives the second thread time to take the lock, if the first lock did not exclude
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(second_has_it) << "the second writer got the lock while the first held it";
    }
    // join returns only after the released lock reached the second thread. The content must be
    // untouched, since locking alone writes nothing.
    second.join();
    EXPECT_TRUE(second_has_it);
    EXPECT_EQ(read_text(hosts), "127.0.0.1 localhost\r\n");
}

TEST(WindowsPrivateFiles, StaleReplacementsOfOurPatternOnlyAreRemoved)
{
    TempDir dir;
    auto hosts = dir / "hosts";
    write_text(hosts, "mine");
    // Stale names are the target's file name, the fixed marker, a decimal number and exactly 16
    // hex digits in either case. The kept names each break one part: too few digits, no number, a
    // non-decimal number, another target.
    const char* stale[] = {"hosts.vornelix-4242-0123456789abcdef", "hosts.vornelix-7-FEDCBA9876543210"};
    const char* kept[] = {"hosts.vornelix-lock",
                          "hosts.vornelix-4242-0123",
                          "hosts.vornelix--0123456789abcdef",
                          "hosts.vornelix-x1-0123456789abcdef",
                          "other.vornelix-4242-0123456789abcdef",
                          "hosts.bak"};
    for (const char* name : stale)
        write_text(dir / name, "half");
    for (const char* name : kept)
        write_text(dir / name, "keep");
    // A folder that matches the pattern must survive.
    std::filesystem::create_directory(dir / "hosts.vornelix-1-0123456789abcdef");
    remove_stale_replacements(hosts);
    for (const char* name : stale)
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const char* name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "hosts.vornelix-1-0123456789abcdef")) << "only files are removed";
    EXPECT_EQ(read_text(hosts), "mine");
}

TEST(WindowsFolders, HostsFileFollowsSystemRootAndDataFolderFollowsAppData)
{
    {
        ScopedVariable root(L"SystemRoot", L"D:\\Test Root");
        // The hosts file is SystemRoot with System32\drivers\etc\hosts appended.
        EXPECT_EQ(system_hosts_file(), std::filesystem::path(L"D:\\Test Root\\System32\\drivers\\etc\\hosts"));
    }
    {
        ScopedVariable root(L"SystemRoot", L"");
        // An empty SystemRoot falls back to C:\Windows.
        EXPECT_EQ(system_hosts_file(), std::filesystem::path(L"C:\\Windows\\System32\\drivers\\etc\\hosts"));
    }
    {
        ScopedVariable data(L"APPDATA", L"C:\\Users\\Şükrü\\AppData\\Roaming");
        EXPECT_EQ(roaming_app_data_folder(), std::filesystem::path(L"C:\\Users\\Şükrü\\AppData\\Roaming"));
    }
    // A relative APPDATA is not used as it stands: the result is either empty or absolute.
    ScopedVariable relative(L"APPDATA", L"relative\\folder");
    auto known = roaming_app_data_folder();
    EXPECT_TRUE(known.empty() || known.is_absolute()) << path_text(known);
}

TEST(WindowsPathText, RoundTripsWhatTheDataFolderMayHold)
{
    for (const char* text : {"C:\\Users\\Şükrü\\AppData\\Roaming\\com.sarn.quintarello", "D:\\a b\\𝄞.exe", ""}) {
        auto path = path_from_text(text);
        // exact_path_text gives back the UTF-8 that path_from_text took, including a character
        // outside the Basic Multilingual Plane and the empty string.
        EXPECT_EQ(exact_path_text(path), text);
    }
    EXPECT_EQ(path_from_text("C:\\Ş").native(), std::wstring(L"C:\\\u015E"));
    // An invalid byte becomes U+FFFD rather than causing a failure.
    EXPECT_EQ(path_from_text("bad\xFF").native(), std::wstring(L"bad\uFFFD"));
}

} // namespace
} // namespace vx
