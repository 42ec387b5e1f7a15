/*
 * Tests resolve_picked_program, which turns a file chosen in a dialog into a name, a program and a
 * path, or into an error message in the language LANG_EN selects. An executable or a link to one
 * comes back as itself with no name, and a launcher gives its Name and the program its Exec
 * starts, searched on the given path. A Flatpak launcher gives its --command name and keeps the
 * launcher as path. Other files, folders, missing files and launchers that start nothing are
 * refused with the messages the case table lists.
 */
#include <gtest/gtest.h>

#include "pickers/linux/picked_program.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_text;

// Real files of each kind a file dialog can hand over.
TEST(PickedProgram, ProgramsAndLaunchersPassEverythingElseIsRefused)
{
    TempDir dir;
    // Writes a shell script with owner-only rights including execute and returns its full path.
    auto executable = [&](std::string_view name) {
        write_text(dir / name, "#!/bin/sh\n");
        fs::permissions(dir / name, fs::perms::owner_all);
        return (dir / name).string();
    };
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "Folder.app");
    std::string game = executable("Game");
    std::string tool = executable("bin/tool");
    write_text(dir / "readme.txt", "hello");
    write_text(dir / "Game.lnk", "not a program");
    // The link is expected back as its own path, not its target.
    fs::create_symlink(game, dir / "link-to-game");
    write_text(dir / "tool.desktop", "[Desktop Entry]\nType=Application\nName=The Tool\nExec=env A=1 tool --x %u\n");
    write_text(dir / "path.desktop",
               "[Desktop Entry]\nType=Application\nName=Game Launcher\nExec=\"" + game + "\" %f\n");
    write_text(dir / "flatpak.desktop",
               "[Desktop Entry]\nType=Application\nName=Firefox\nExec=/usr/bin/flatpak run --branch=stable "
               "--arch=x86_64 --command=firefox --file-forwarding org.mozilla.firefox @@u %u @@\n");
    write_text(dir / "flatpak-bare.desktop", "[Desktop Entry]\nType=Application\nName=X\nExec=flatpak run org.x.X\n");
    write_text(dir / "missing.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=no-such-program-here\n");
    write_text(dir / "link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.com\n");
    write_text(dir / "broken.desktop", "not a key file");

    struct Case {
        std::string path;
        std::optional<PickedProgram> want;
        const char* error = "";
    };
    const std::string launcher = (dir / "tool.desktop").string();
    // tool is found in dir/bin through the search path once env A=1 is skipped; for Flatpak the
    // program is the --command name and the path stays the launcher file.
    const Case cases[] = {
        {game, PickedProgram{"", game, game}},
        {(dir / "link-to-game").string(),
         PickedProgram{"", (dir / "link-to-game").string(), (dir / "link-to-game").string()}},
        {launcher, PickedProgram{"The Tool", tool, tool}},
        {(dir / "path.desktop").string(), PickedProgram{"Game Launcher", game, game}},
        {(dir / "flatpak.desktop").string(), PickedProgram{"Firefox", "firefox", (dir / "flatpak.desktop").string()}},
        {(dir / "readme.txt").string(), std::nullopt, "That file isn't an executable program"},
        {(dir / "Game.lnk").string(), std::nullopt, "That file isn't an executable program"},
        {(dir / "Folder.app").string(), std::nullopt, "That is a folder; pick a program"},
        {(dir / "nothing-here").string(), std::nullopt, "The file wasn't found"},
        {"/dev/null", std::nullopt, "That file isn't an executable program"},
        {(dir / "missing.desktop").string(), std::nullopt, "The program that launcher starts wasn't found"},
        {(dir / "link.desktop").string(), std::nullopt, "That launcher doesn't start a program"},
        {(dir / "broken.desktop").string(), std::nullopt, "That launcher doesn't start a program"},
        {(dir / "flatpak-bare.desktop").string(), std::nullopt,
         "That Flatpak launcher doesn't say which program it starts"},
    };
    // LANG_EN is global state that picks the message language; it is set for the English cases and
    // cleared after them.
    LANG_EN = true;
    // Only dir/bin holds programs; the second entry doesn't exist and adds nothing.
    const std::string search = (dir / "bin").string() + ":/nonexistent";
    for (const Case& c : cases) {
        auto got = resolve_picked_program(c.path, search);
        if (c.want) {
            ASSERT_TRUE(got) << c.path << ": " << got.error();
            EXPECT_EQ(got->name, c.want->name) << c.path;
            EXPECT_EQ(got->program, c.want->program) << c.path;
            EXPECT_EQ(got->path, c.want->path) << c.path;
        } else {
            // ASSERT ends the test at the first wrong result, so got.error() is read only on a
            // refused file.
            ASSERT_FALSE(got) << c.path;
            EXPECT_EQ(got.error(), c.error) << c.path;
        }
    }
    // With LANG_EN false the same refusal comes in the other language.
    LANG_EN = false;
    EXPECT_EQ(resolve_picked_program((dir / "readme.txt").string(), search).error(),
              "Bu dosya çalıştırılabilir bir program değil");
}

} // namespace
} // namespace vx
