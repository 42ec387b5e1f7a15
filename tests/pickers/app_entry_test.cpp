/*
 * Tests the helpers that turn executable paths into picker entries: display names, an uninstaller
 * word test, a prefix test against the Windows folder, a stable name sort and the JSON form of an
 * entry list. Most tests run a table of inputs and expected results and tag each failure with its
 * input. The Windows-folder test depends on WINDIR, which EnvGuard sets or clears for one block
 * and then restores.
 */
#include <gtest/gtest.h>

#include "pickers/app_entry.h"
#include "test_helpers.h"

namespace vx {
namespace {

using test::EnvGuard;

// Only the text after the last dot goes, so "archive.tar.gz" keeps ".tar" and ".bashrc" keeps its
// whole name. A trailing slash gives an empty name, and a byte that is not valid UTF-8 becomes
// U+FFFD.
TEST(DisplayNameFromPath, DropsOnlyTheLastExtension)
{
    struct Case {
        std::string_view path;
        std::string_view name;
    };
    const Case cases[] = {
        {"/opt/Editor/Editor.EXE", "Editor"},
        {"/opt/app/archive.tar.gz", "archive.tar"},
        {"/opt/app/make", "make"},
        {"/home/u/.bashrc", ".bashrc"},
        {"/home/u/.config.old", ".config"},
        {"relative.exe", "relative"},
        {"/opt/app/", ""},
        {"", ""},
        {"/opt/app/Kaldır Programı.exe", "Kaldır Programı"},
        {"/opt/app/bad\xFFname.exe", "bad\xEF\xBF\xBDname"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display_name_from_path(c.path), c.name) << c.path;
}

TEST(LooksLikeUninstaller, MatchesTheFourWordsAfterLowerCasing)
{
    struct Case {
        std::string_view text;
        bool uninstaller;
    };
    // "remove-tool" inside a path still matches, so the words are found within longer text, while
    // "Installer" shows that "install" alone does not count.
    const Case cases[] = {
        {"Uninstall Foo", true},   {"UNINSTALL", true},  {"unins000", true}, {"/opt/foo/remove-tool", true},
        {"REMOVE", true},          {"Kaldır", true},  // lower-cases to "kaldır"
        {"Programı kaldır", true}, {"KALDIR", false}, // capital I lower-cases to a dotted i
        {"kaldir", false},         {"Installer", false}, {"Editor", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looks_like_uninstaller(c.text), c.uninstaller) << c.text;
}

TEST(IsInWindowsDir, PlainPrefixOfTheLowerCasedFolder)
{
    {
        // With WINDIR unset the folder is C:\Windows, and the check is a bare string prefix, so
        // C:\Windows.old also counts.
        EnvGuard unset("WINDIR", std::nullopt);
        EXPECT_TRUE(is_in_windows_dir("C:\\Windows\\notepad.exe"));
        EXPECT_TRUE(is_in_windows_dir("c:\\windows\\System32\\cmd.exe"));
        EXPECT_TRUE(is_in_windows_dir("C:\\Windows.old\\app.exe"));
        EXPECT_FALSE(is_in_windows_dir("D:\\Windows\\app.exe"));
        EXPECT_FALSE(is_in_windows_dir("/usr/bin/bash"));
    }
    {
        EnvGuard set("WINDIR", "D:\\WinNT");
        EXPECT_TRUE(is_in_windows_dir("d:\\winnt\\explorer.exe"));
        EXPECT_FALSE(is_in_windows_dir("C:\\Windows\\notepad.exe"));
    }
    {
        // A WINDIR value that is not valid UTF-8 is passed over, and the C:\Windows default
        // applies again.
        EnvGuard invalid("WINDIR", std::string("D:\\\xFF"));
        EXPECT_TRUE(is_in_windows_dir("C:\\Windows\\notepad.exe"));
    }
}

TEST(SortByName, StableByLowerCasedNameAsBytes)
{
    // Equal lower-cased names keep their input order, "beta" before "BETA" and "Alpha" before
    // "alpha"; the empty name sorts first and "Al" precedes "alpha" as a shorter prefix.
    std::vector<AppEntry> list = {
        {"beta", "b1.exe", "/1"},  {"Alpha", "a1.exe", "/2"}, {"", "e.exe", "/3"},     {"BETA", "b2.exe", "/4"},
        {"alpha", "a2.exe", "/5"}, {"Ça", "c.exe", "/6"},     {"zeta", "z.exe", "/7"}, {"Al", "al.exe", "/8"},
    };
    sort_by_name(list);
    std::vector<std::string> order;
    for (const auto& entry : list)
        order.push_back(entry.exe);
    // "ç" (0xC3 0xA7) sorts after every ASCII letter as bytes.
    EXPECT_EQ(order,
              (std::vector<std::string>{"e.exe", "al.exe", "a1.exe", "a2.exe", "b1.exe", "b2.exe", "z.exe", "c.exe"}));
}

TEST(AppEntryJson, KeysInOrderAndInvalidTextReplaced)
{
    std::vector<AppEntry> list = {{"A", "a.exe", "/opt/a\xFF"}};
    EXPECT_EQ(dump_compact(to_json(list)), "[{\"name\":\"A\",\"exe\":\"a.exe\",\"path\":\"/opt/a\xEF\xBF\xBD\"}]");
    EXPECT_EQ(dump_compact(to_json(std::vector<AppEntry>{})), "[]");
}

} // namespace
} // namespace vx
