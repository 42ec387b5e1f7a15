/*
 * Checks how executable_image_name reduces a path to its bare file name. On Windows the name is
 * returned unchanged. Elsewhere ".exe" is appended unless the name already ends in it, in any
 * letter case.
 */
#include <gtest/gtest.h>

#include "platform/executable_name.h"

namespace vx {
namespace {

struct NameCase {
    const char* path;
    const char* windows;
    const char* other;
};

TEST(ExecutableImageName, FileNameWithTheExeRule)
{
    // Each row gives the expected name per platform. A trailing separator or an empty path yields
    // an empty name with no suffix. A name that is only ".exe" already counts as ending in it.
    const NameCase cases[] = {
        {"/opt/steam/steam.exe", "steam.exe", "steam.exe"},
        {"/usr/bin/firefox", "firefox", "firefox.exe"},
        {"/games/Game.EXE", "Game.EXE", "Game.EXE"},
        {"/games/Game.Exe", "Game.Exe", "Game.Exe"},
        {"/games/setup.exe.bak", "setup.exe.bak", "setup.exe.bak.exe"},
        {"/usr/bin/.exe", ".exe", ".exe"},
        {"plain", "plain", "plain.exe"},
        {"/usr/bin/", "", ""},
        {"", "", ""},
    };
    for (const NameCase& c : cases) {
#ifdef _WIN32
        EXPECT_EQ(executable_image_name(c.path), c.windows) << c.path;
#else
        EXPECT_EQ(executable_image_name(c.path), c.other) << c.path;
#endif
    }
#ifdef _WIN32
    // On Windows the backslash separates folders, and a space inside the name is kept.
    EXPECT_EQ(executable_image_name("C:\\Games\\Riot Client.exe"), "Riot Client.exe");
#else
    // A backslash is an ordinary character of a file name here.
    EXPECT_EQ(executable_image_name("/tmp/a\\b.exe"), "a\\b.exe");
#endif
}

} // namespace
} // namespace vx
