/*
 * Tests how the installed-app list is built: clean_icon_value reduces an icon value to a file
 * path, collect_shortcuts gathers shortcut files under a folder down to a depth limit, and
 * collect_installed_apps takes resolved shortcuts first and uninstall entries after them under one
 * seen set. Along the way it drops uninstallers, system programs and repeats, and sorts the result
 * by name. FakeResolver and FakeUninstall return just what each test gives them.
 */
#include <gtest/gtest.h>

#include <map>

#include "pickers/installed_apps.h"
#include "support/fakes.h"
#include "test_helpers.h"

namespace vx {
namespace {

using test::EnvGuard;
using test::TempDir;
using test::write_text;

// Outer quotes, even doubled, and surrounding whitespace are removed. A trailing comma goes with
// what follows only when that rest is empty or digits after minus signs, so ',-101' and ',--5' are
// cut but ',abc', ',1a' and the comma inside 'C:\A,B' stay; an index inside the quotes is cut too.
TEST(CleanIconValue, QuotesCommasAndIndexes)
{
    struct Case {
        std::string_view value;
        std::string_view path;
    };
    const Case cases[] = {
        {"\"C:\\App\\app.exe\",0", "C:\\App\\app.exe"},
        {"C:\\App\\app.exe,-101", "C:\\App\\app.exe"},
        {"  \"C:\\App\\app.exe\"  ", "C:\\App\\app.exe"},
        {"C:\\App\\app.exe,", "C:\\App\\app.exe"},
        {"C:\\App\\app.exe,--5", "C:\\App\\app.exe"},
        {"C:\\App\\app.exe,abc", "C:\\App\\app.exe,abc"},
        {"C:\\App\\app.exe,1a", "C:\\App\\app.exe,1a"},
        {"C:\\A,B\\app.exe", "C:\\A,B\\app.exe"},
        {"\"\"C:\\App\\app.exe\"\"", "C:\\App\\app.exe"},
        {"\"C:\\App\\app.exe,0\"", "C:\\App\\app.exe"},
        {"\xE2\x80\x83"
         "C:\\App\\app.exe\xC2\xA0",
         "C:\\App\\app.exe"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clean_icon_value(c.value), c.path) << c.value;
}

// Depth counts folders below the root: top.lnk is at 0, four.lnk four folders down is found and
// five.lnk one deeper is not. The extension matches without regard to case and only as a whole
// suffix, so 'x.lnkk', 'x.ln' and a file named just '.lnk' are skipped.
TEST(CollectShortcuts, DepthFourFoundFiveNot)
{
    TempDir dir;
    auto root = dir / "Programs";
    write_text(root / "top.lnk", "");
    write_text(root / "a/b/c/d/four.lnk", "");
    write_text(root / "a/b/c/d/e/five.lnk", "");
    write_text(root / "Upper.LNK", "");
    write_text(root / ".lnk", "");
    write_text(root / "x.lnkk", "");
    write_text(root / "x.ln", "");
    write_text(root / "readme.txt", "");
    std::filesystem::create_directory_symlink(root / "a", root / "linked");
    std::vector<std::string> list;
    collect_shortcuts(root, list, 0, "lnk");
    std::vector<std::string> names;
    for (const auto& path : list)
        names.push_back(path.substr(root.string().size() + 1));
    std::sort(names.begin(), names.end());
    // A linked folder is walked like a real one.
    EXPECT_EQ(names, (std::vector<std::string>{"Upper.LNK", "a/b/c/d/four.lnk", "linked/b/c/d/four.lnk", "top.lnk"}));

    list.clear();
    collect_shortcuts(dir / "missing", list, 0, "lnk");
    // A missing root adds nothing, and starting at depth 5 is already past the limit, so not even
    // top.lnk is taken.
    collect_shortcuts(root, list, 5, "lnk");
    EXPECT_TRUE(list.empty());
}

// Looks targets up by file name alone and leaves out an empty target, which is how Broken.lnk ends
// up unresolved; the third field stays empty, so entry names come from the shortcut file names.
class FakeResolver final : public ShortcutResolver {
public:
    std::map<std::string, std::string> targets; // shortcut file name -> target
    std::string_view extension() const override { return "lnk"; }
    std::vector<ResolvedShortcut> resolve(const std::vector<std::string>& shortcuts) override
    {
        std::vector<ResolvedShortcut> list;
        for (const auto& shortcut : shortcuts) {
            auto it = targets.find(std::string(file_name_of(shortcut)));
            if (it != targets.end() && !it->second.empty())
                list.push_back({shortcut, it->second, std::nullopt});
        }
        return list;
    }
};

class FakeUninstall final : public UninstallSource {
public:
    std::vector<UninstallValues> entries;
    std::vector<UninstallValues> read() override { return entries; }
};

TEST(CollectInstalledApps, ShortcutsThenUninstallEntriesUnderOneSeenSet)
{
    // Notepad.lnk points into this folder, which marks it as a system program, so it is left out.
    EnvGuard windir("WINDIR", "/win");
    TempDir dir;
    auto programs = dir / "Programs";
    for (auto name : {"Editor.lnk", "Uninstall Editor.lnk", "Cleaner.lnk", "Kaldır.lnk", "KALDIR.lnk", "Notepad.lnk",
                      "Ghost.lnk", "Second Editor.lnk", "Broken.lnk"})
        write_text(programs / name, "");
    auto user_programs = dir / "User" / "Programs";
    write_text(user_programs / "Mine.lnk", "");

    auto tool = dir / "Tool" / "tool.exe";
    auto editor = dir / "Editor" / "editor.exe";
    auto remover = dir / "Tool" / "remover.exe";
    for (const auto& file : {tool, editor, remover})
        write_text(file, "");

    FakeResolver resolver;
    // Checked against the expected list, Uninstall Editor, Cleaner (whose target path holds
    // 'remove') and Kaldır are dropped while KALDIR, whose letters differ, is kept. Notepad is
    // dropped as a system program, and Second Editor is dropped because EDITOR.exe repeats
    // editor.exe without regard to case. Ghost is kept though its target file is missing.
    resolver.targets = {
        {"Editor.lnk", editor.string()},
        {"Uninstall Editor.lnk", "/opt/Editor/unins000.exe"},
        {"Cleaner.lnk", "/opt/remove/cleaner.exe"},
        {"Kaldır.lnk", "/opt/tr/kaldir-tr.exe"},
        {"KALDIR.lnk", "/opt/tr/upper.exe"},
        {"Notepad.lnk", "/win/notepad.exe"},
        {"Ghost.lnk", "/opt/ghost/ghost.exe"}, // listed though it doesn't exist
        {"Second Editor.lnk", "/other/EDITOR.exe"},
        {"Broken.lnk", ""},
        {"Mine.lnk", "/home/me/mine.exe"},
    };
    FakeUninstall uninstall;
    // The trailing comments give why each entry is kept or dropped; the entry with no name is
    // dropped too, its editor.exe already taken by the shortcut.
    uninstall.entries = {
        {"Editor Suite", "\"" + editor.string() + "\",0"},       // taken by the shortcut
        {"Uninstall Tool Helper", tool.string() + ",-3"},        // name is not tested
        {"Remover", remover.string()},                           // path contains "remove"
        {"Missing", (dir / "Missing" / "missing.exe").string()}, // icon file doesn't exist
        {"", (dir / "Tool" / "tool.exe").string()},              // same key as Tool Helper
        {std::nullopt, editor.string()},
        {"Bad index", tool.string() + ",abc"},
    };

    InstalledSources sources;
    sources.shortcut_roots = {programs, user_programs, dir / "absent"};
    sources.shortcuts = &resolver;
    sources.uninstall = &uninstall;
    auto list = collect_installed_apps(sources);
    std::vector<AppEntry> expected = {
        {"Editor", "editor.exe", editor.string()},
        {"Ghost", "ghost.exe", "/opt/ghost/ghost.exe"},
        {"KALDIR", "upper.exe", "/opt/tr/upper.exe"},
        {"Mine", "mine.exe", "/home/me/mine.exe"},
        {"Uninstall Tool Helper", "tool.exe", tool.string()},
    };
    EXPECT_EQ(list, expected);
}

// Name order ignores case and keeps found order among equal names, so 'same' (b.exe) stays before
// 'SAME' (a.exe), and the empty name sorts first.
TEST(CollectInstalledApps, EmptyNamesFirstAndEqualNamesInFoundOrder)
{
    TempDir dir;
    auto a = dir / "a.exe";
    auto b = dir / "b.exe";
    auto c = dir / "c.exe";
    for (const auto& file : {a, b, c})
        write_text(file, "");
    FakeUninstall uninstall;
    uninstall.entries = {{"same", b.string()}, {"", c.string()}, {"SAME", a.string()}};
    InstalledSources sources;
    sources.uninstall = &uninstall;
    auto list = collect_installed_apps(sources);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].exe, "c.exe");
    EXPECT_EQ(list[1].exe, "b.exe");
    EXPECT_EQ(list[2].exe, "a.exe");

    // Sources with no roots and null shortcut and uninstall pointers give an empty list.
    EXPECT_TRUE(collect_installed_apps(InstalledSources{}).empty());
}

} // namespace
} // namespace vx

namespace vx {
namespace {

TEST(TakeShortcut, ExeRuleGoesThroughTheImageName)
{
    SeenSet seen;
    std::vector<AppEntry> list;
    // The seen key is the image name compared without case, so the second program, RUN.SH, is
    // dropped though its folder differs.
    take_shortcut({"/apps/Run.desktop", "/opt/tools/run.sh", std::string("Runner")}, seen, list);
    take_shortcut({"/apps/Other.desktop", "/opt/other/RUN.SH", std::nullopt}, seen, list);
    // Outside Windows every program is named with ".exe" added, as the
    // process watcher names it; the name given by the resolver is kept.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (AppEntry{"Runner", "run.sh.exe", "/opt/tools/run.sh"}));
}

} // namespace
} // namespace vx
