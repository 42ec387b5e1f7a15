/*
 * Tests the file helpers: the temporary name placed beside a target, writes that replace a file in
 * one step and keep the old file when they fail, and loading that falls back when a file is
 * missing or unreadable. Each test works in its own TempDir, so files left by one test never reach
 * another.
 */
#include <gtest/gtest.h>

#include "support/fakes.h"
#include "util/file_io.h"

namespace vx {
namespace {

using test::read_text;
using test::TempDir;
using test::write_text;

// The temporary name replaces only the last extension. ".json.tmp" is appended when there is no
// extension, a leading dot counts as part of the name, and a dot in a folder name is ignored, as
// "dir.d/file" shows.
TEST(JsonTmpPath, ReplacesTheExtension)
{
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
    // The temporary file stays in the target's own folder.
    EXPECT_EQ(json_tmp_path("dir.d/file").parent_path(), "dir.d");
}

TEST(AtomicWrite, WritesAndCreatesFolders)
{
    TempDir dir;
    auto target = dir / "a/b/settings.json";
    ASSERT_TRUE(write_file_atomic(target, "{\"x\":1}"));
    EXPECT_EQ(read_text(target), "{\"x\":1}");
    // A successful write leaves no temporary file behind. The second write checks that an existing
    // target is replaced.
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
    // The write must report failure and must not touch the target.
    EXPECT_FALSE(write_file_atomic(target, "new"));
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
    // The error text must name the rename, which shows that the failure came from that step and
    // not from an earlier one.
    EXPECT_NE(written.error().find("rename"), std::string::npos) << written.error();
    EXPECT_FALSE(std::filesystem::exists(json_tmp_path(target)));
}

TEST(KeepAside, LoadsMissingAsFallbackAndKeepsBrokenFiles)
{
    TempDir dir;
    auto path = dir / "pet.json";
    auto parse = [](std::string_view text) -> std::optional<int> {
        if (text == "7")
            return 7;
        return std::nullopt;
    };
    // A missing file gives the fallback and creates no ".broken" copy.
    EXPECT_EQ(load_or_keep_aside<int>(path, parse, 1), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "pet.json.broken"));

    write_text(path, "7");
    EXPECT_EQ(load_or_keep_aside<int>(path, parse, 1), 7);
    // A file that parses stays where it is.
    EXPECT_TRUE(std::filesystem::exists(path));

    // An older ".broken" file is already present, to show that the newly broken file replaces it.
    write_text(dir / "pet.json.broken", "older");
    write_text(path, "garbage");
    EXPECT_EQ(load_or_keep_aside<int>(path, parse, 1), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(read_text(dir / "pet.json.broken"), "garbage");
}

} // namespace
} // namespace vx
