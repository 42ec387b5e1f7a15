// The start-up registration as an XDG autostart entry.

#include "platform/linux/xdg_autostart.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "support/env_guard.h"
#include "support/fakes.h"

namespace vx {
namespace {

using namespace test;

TEST(XdgAutostart, EntryStartsTheProgramMinimisedAndComesAndGoes)
{
    TempDir dir;
    XdgAutostart autostart(dir / "autostart" / "com.sarn.quintarello.desktop", "Vornelix", "/opt/My \"Apps\"/vornelix");
    EXPECT_EQ(autostart.is_enabled(), false);
    ASSERT_TRUE(autostart.enable());
    EXPECT_EQ(autostart.is_enabled(), true);
    std::string entry = read_text(autostart.entry());
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n"));
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Vornelix\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/My \\\\\"Apps\\\\\"/vornelix\" --minimized\n"), std::string::npos);
    // Enabling again keeps one entry; disabling twice is fine.
    ASSERT_TRUE(autostart.enable());
    ASSERT_TRUE(autostart.disable());
    EXPECT_EQ(autostart.is_enabled(), false);
    EXPECT_TRUE(autostart.disable());
}

// The Exec line as a desktop reads it: first the key file's escapes
// (a reader that refuses unknown ones, as the session's autostart
// generator does), then the quoting, which follows the shell's double
// quotes. Every path must come back whole, followed by `--minimized`.
TEST(XdgAutostart, ExecLineGivesBackTheExactPath)
{
    const char* paths[] = {
        "/opt/Vornelix/vornelix", "/home/ayşe/My Apps/vornelix", "/opt/My \"Apps\"/vornelix", "/opt/$HOME/vornelix",
        "/opt/`id`/vornelix",     "/opt/back\\slash/vornelix",   "/opt/it's/vornelix",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        std::string entry = XdgAutostart("/unused.desktop", "Vornelix", path).desktop_entry();
        GKeyFile* file = g_key_file_new();
        GError* error = nullptr;
        ASSERT_TRUE(g_key_file_load_from_data(file, entry.c_str(), entry.size(), G_KEY_FILE_NONE, &error));
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", &error);
        EXPECT_EQ(error, nullptr) << error->message;
        g_clear_error(&error);
        ASSERT_NE(exec, nullptr);
        gchar** argv = nullptr;
        ASSERT_TRUE(g_shell_parse_argv(exec, nullptr, &argv, nullptr)) << exec;
        std::vector<std::string> args(argv, argv + g_strv_length(argv));
        EXPECT_EQ(args, (std::vector<std::string>{path, "--minimized"}));
        g_strfreev(argv);
        g_free(exec);
        g_key_file_free(file);
    }
}

TEST(XdgAutostart, TheUsersEntryIsInTheConfigurationFolderReadAtEachCall)
{
    TempDir dir;
    EnvGuard config("XDG_CONFIG_HOME", (dir / "config").string());
    auto autostart = make_autostart({"com.sarn.quintarello", "Vornelix", "/usr/bin/vornelix"});
    ASSERT_TRUE(autostart->enable());
    EXPECT_EQ(autostart->is_enabled(), true);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "config" / "autostart" / "com.sarn.quintarello.desktop"));
    ASSERT_TRUE(autostart->disable());
    EXPECT_FALSE(std::filesystem::exists(dir / "config" / "autostart" / "com.sarn.quintarello.desktop"));

    // Without the variable the folder is under $HOME.
    EnvGuard unset("XDG_CONFIG_HOME", std::nullopt);
    EnvGuard home("HOME", (dir / "home").string());
    EXPECT_EQ(XdgAutostart::for_current_user({"com.sarn.quintarello", "Vornelix", "/usr/bin/vornelix"}).entry(),
              dir / "home" / ".config" / "autostart" / "com.sarn.quintarello.desktop");
}

} // namespace
} // namespace vx
