/*
 * Tests the file helpers against real files. It covers json_tmp_path's temporary name,
 * write_file_atomic's write-then-rename and its cleanup on failure, non-ASCII paths through each
 * function, load_or_keep_aside's moving of unusable files to a ".broken" sibling,
 * read_regular_file_capped's failure reasons, and create_private_folder's permission rules. Tests
 * that touch the disk each work inside a fresh TempDir. The POSIX-only tests build pipes, symlinks
 * and permission bits directly with system calls.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/file_io.h"
#include "platform/path_text.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::read_text;
using test::TempDir;
using test::write_text;

TEST(JsonTmpPath, ReplacesTheExtension)
{
    // Only the last extension is swapped for ".json.tmp", so "a.b.c" loses ".c". A name with no
    // extension, including a leading-dot name like ".hidden", gets ".json.tmp" appended. A dot in
    // a folder name, as in "dir.d", is not taken for the file's extension.
    struct Case {
        const char* target;
        const char* tmp;
    } cases[] = {
        {"settings.json", "settings.json.tmp"},
        {"session.json", "session.json.tmp"},
        {"state", "state.json.tmp"},
        {".hidden", ".hidden.json.tmp"},
        {"a.b.c", "a.b.json.tmp"},
        {"dir.d/file", "file.json.tmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(json_tmp_path(c.target).filename().string(), c.tmp) << c.target;
    // The temporary path keeps the target's folder, so the temporary file lives beside the target.
    EXPECT_EQ(json_tmp_path("dir.d/file").parent_path(), "dir.d");
}

// The missing folders a/b are created on the way. No ".json.tmp" is left after success, and a
// second write replaces the content.
TEST(AtomicWrite, WritesAndCreatesFolders)
{
    TempDir dir;
    auto target = dir / "a/b/settings.json";
    ASSERT_TRUE(write_file_atomic(target, "{\"x\":1}"));
    EXPECT_EQ(read_text(target), "{\"x\":1}");
    EXPECT_FALSE(std::filesystem::exists(json_tmp_path(target)));
    ASSERT_TRUE(write_file_atomic(target, "2"));
    EXPECT_EQ(read_text(target), "2");
}

TEST(AtomicWrite, FailureLeavesTheOldFileIntact)
{
    TempDir dir;
    auto target = dir / "stats.json";
    write_text(target, "old");
    // A folder in the temporary file's place makes the write fail.
    std::filesystem::create_directories(json_tmp_path(target));
    write_text(json_tmp_path(target) / "x", "keep the folder non-empty");
    EXPECT_FALSE(write_file_atomic(target, "new"));
    // The failure comes before anything replaces the target, so its old bytes remain.
    EXPECT_EQ(read_text(target), "old");
}

// A write that fails after its temporary file exists removes it: here the
// rename fails, because a non-empty folder holds the target's name.
TEST(AtomicWrite, AFailedRenameLeavesNoTemporaryFile)
{
    TempDir dir;
    auto target = dir / "settings.json";
    std::filesystem::create_directories(target);
    write_text(target / "x", "keep the folder non-empty");
    auto written = write_file_atomic(target, "new");
    ASSERT_FALSE(written);
    // The error text names the failing step; only the word "rename" is required in it.
    EXPECT_NE(written.error().find("rename"), std::string::npos) << written.error();
    EXPECT_FALSE(std::filesystem::exists(json_tmp_path(target)));
}

// Every function names its files by the path's own characters: a folder
// whose name is not ASCII (a user's profile on Windows) is reached as
// itself.
TEST(FileIo, EveryFunctionReachesAFolderNamedInTurkish)
{
    TempDir dir;
    // path_from_text builds the path from the text, so the non-ASCII name reaches the filesystem
    // as those characters.
    const auto folder = dir.path() / path_from_text("Şükrü Gökhan");
    ASSERT_TRUE(create_private_folder(folder / "veri"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "veri"));

    const auto whole = folder / "veri" / "dosya.txt";
    ASSERT_TRUE(write_whole_file(whole, "uzun bir metin"));
    // The shorter second write must truncate: no tail of "uzun bir metin" may survive.
    ASSERT_TRUE(write_whole_file(whole, "kısa"));
    EXPECT_EQ(read_regular_file_capped(whole, 100), "kısa");
    ASSERT_TRUE(append_to_file(whole, " + ek"));
    // append_to_file extends an existing file and creates a missing one in an existing folder.
    ASSERT_TRUE(append_to_file(folder / "yeni.txt", "ilk"));
    EXPECT_EQ(read_whole_file(whole), "kısa + ek");
    EXPECT_EQ(read_whole_file(folder / "yeni.txt"), "ilk");
    ASSERT_TRUE(write_whole_file(folder / "kopya.txt", "kısa + ek"));
    // The comparison is by content, so a separately written copy matches.
    EXPECT_TRUE(same_file_content(whole, folder / "kopya.txt"));
    EXPECT_FALSE(same_file_content(whole, folder / "yeni.txt"));

    const auto settings = folder / "ayarlar.json";
    ASSERT_TRUE(write_file_atomic(settings, "{}"));
    EXPECT_EQ(read_whole_file(settings), "{}");
    EXPECT_EQ(json_tmp_path(settings), folder / "ayarlar.json.tmp");
    // Keeping aside renames the file to its full name plus ".broken", so its content moves there.
    EXPECT_TRUE(keep_aside_as_broken(settings));
    EXPECT_EQ(read_whole_file(folder / "ayarlar.json.broken"), "{}");

    // Unlike write_file_atomic, write_whole_file does not create missing parent folders.
    EXPECT_FALSE(write_whole_file(folder / "yok" / "dosya.txt", "x")) << "a missing folder is not made";
}

TEST(KeepAside, LoadsMissingAsFallbackAndKeepsBrokenFiles)
{
    TempDir dir;
    auto path = dir / "pet.json";
    // The parser's nullopt marks text as unusable; only "7" parses.
    auto parse = [](std::string_view text) -> std::optional<int> {
        if (text == "7")
            return 7;
        return std::nullopt;
    };
    // The 16 is the size cap for the read. A missing file gives the fallback 1 and renames
    // nothing.
    EXPECT_EQ(load_or_keep_aside<int>(path, 16, parse, 1), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "pet.json.broken"));

    write_text(path, "7");
    EXPECT_EQ(load_or_keep_aside<int>(path, 16, parse, 1), 7);
    EXPECT_TRUE(std::filesystem::exists(path));

    write_text(dir / "pet.json.broken", "older");
    write_text(path, "garbage");
    // An unparsable file replaces an older ".broken" file, so only the latest broken content is
    // kept.
    EXPECT_EQ(load_or_keep_aside<int>(path, 16, parse, 1), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(read_text(dir / "pet.json.broken"), "garbage");
}

// Pipes, device links and permission bits are the POSIX side's cases.
#ifndef _WIN32
// Opens the write end of a pipe at `path` after `delay` and closes it, so
// that a reader stuck in opening it comes loose instead of hanging the test.
struct PipeUnblocker {
    // path and delay are copied into the thread, so it does not depend on the constructor's
    // arguments.
    PipeUnblocker(std::filesystem::path path, std::chrono::milliseconds delay)
        : thread([path, delay] {
            std::this_thread::sleep_for(delay);
            // With O_NONBLOCK this open fails at once, rather than waiting, when no reader has the
            // pipe open; a failed open is ignored.
            int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        })
    {
    }
    // Joining here ends the thread before the TempDir declared ahead of this object is removed.
    ~PipeUnblocker() { thread.join(); }
    std::thread thread;
};

TEST(KeepAside, AnythingButASmallRegularFileIsKeptAsideAtOnce)
{
    struct Case {
        const char* name;
        // make builds the entry at the path; why is the reason expected in the message.
        std::function<void(const std::filesystem::path&)> make;
        const char* why;
    } cases[] = {
        {"folder", [](const auto& p) { std::filesystem::create_directories(p / "inside"); }, "not a regular file"},
        {"pipe", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"link to an endless device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"too large", [](const auto& p) { write_text(p, std::string(17, '7')); }, "too large"},
        {"unparsable", [](const auto& p) { write_text(p, "garbage"); }, "unreadable content"},
    };
    auto parse = [](std::string_view text) -> std::optional<int> {
        if (text == "7")
            return 7;
        return std::nullopt;
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto path = dir / "settings.json";
        c.make(path);
        std::optional<PipeUnblocker> unblock;
        // Only a pipe needs an unblocker, since opening it for reading waits for a writer. The
        // 3-second delay exceeds the 1-second limit checked below, so a loader that blocks fails
        // that check instead of hanging.
        if (std::filesystem::is_fifo(path))
            unblock.emplace(path, std::chrono::seconds(3));
        testing::internal::CaptureStderr();
        auto start = std::chrono::steady_clock::now();
        int loaded = load_or_keep_aside<int>(path, 16, parse, 1);
        auto took = std::chrono::steady_clock::now() - start;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, 1) << c.name;
        // Every kind must be judged quickly; reading /dev/zero through the link would never end.
        EXPECT_LT(took, std::chrono::seconds(1)) << c.name;
        // symlink_status looks at the entry itself, so a leftover link counts as present even if
        // its target is a device.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path))) << c.name;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir / "settings.json.broken"))) << c.name;
        // The message is built from the file's name, the reason and the ".broken" name.
        EXPECT_EQ(said,
                  "settings.json kullanılamadı (" + std::string(c.why)
                      + "); settings.json.broken olarak kenara alındı, varsayılanlarla başlanıyor\n")
            << c.name;
        // A new file can take the place again.
        EXPECT_TRUE(write_file_atomic(path, "7")) << c.name;
        // The freed name can be written again and then loads normally.
        EXPECT_EQ(load_or_keep_aside<int>(path, 16, parse, 1), 7) << c.name;
    }
}

TEST(ReadRegularFile, ReadsUpToTheCapAndTellsWhyNot)
{
    TempDir dir;
    write_text(dir / "f", "12345");
    // The cap is inclusive: the 5-byte file reads with a cap of 5 and is too_large with 4.
    EXPECT_EQ(read_regular_file_capped(dir / "f", 5), "12345");
    EXPECT_EQ(read_regular_file_capped(dir / "f", 4), std::unexpected(ReadFailure::too_large));
    EXPECT_EQ(read_regular_file_capped(dir / "none", 4), std::unexpected(ReadFailure::missing));
    EXPECT_EQ(read_regular_file_capped(dir.path(), 4), std::unexpected(ReadFailure::not_regular));
    std::filesystem::create_symlink(dir / "f", dir / "link");
    // read_whole_file follows a symlink to a regular file.
    EXPECT_EQ(read_whole_file(dir / "link"), "12345");
    // For a folder, read_whole_file gives nullopt, with no reason attached.
    EXPECT_EQ(read_whole_file(dir.path()), std::nullopt);
}

TEST(PrivateFolder, NewFolderIsOwnerOnlyAndAnExistingOneIsLeftAlone)
{
    TempDir dir;
    auto folder = dir / "share" / "app";
    ASSERT_TRUE(create_private_folder(folder));
    struct stat st{};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Only the permission bits are compared: 0700 is read, write and search for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto existing = dir / "existing";
    std::filesystem::create_directories(existing);
    ::chmod(existing.c_str(), 0755);
    ASSERT_TRUE(create_private_folder(existing));
    ASSERT_EQ(::stat(existing.c_str(), &st), 0);
    // An existing folder keeps its 0755 rather than being tightened.
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    write_text(dir / "file", "x");
    // A regular file in the way is a failure, not a folder.
    EXPECT_FALSE(create_private_folder(dir / "file"));
}

#endif

} // namespace
} // namespace vx
