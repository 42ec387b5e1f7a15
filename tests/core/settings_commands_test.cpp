/*
 * Tests the settings commands through a DesktopFixture whose fake desktop records its calls, its
 * tray texts and its autostart state. Each command validates its input against exact spellings and
 * persists on success. Some also reach the desktop: a language change retitles the tray, and
 * companion and onboarding changes trigger a companion sync. Strict mode, the hosts protection and
 * prepare_update consult the live session and the session marker. TearDown resets the process-wide
 * language to "tr".
 */
#include <thread>

#include <gtest/gtest.h>

#include "core/command_fixture.h"
#include "core/session_marker.h"
#include "core/settings_commands.h"

namespace vx {
namespace {

using test::DesktopFixture;
using test::error_of;
using Calls = std::vector<std::string>;

class SettingsCommandsTest : public ::testing::Test {
protected:
    void TearDown() override { set_language_from("tr"); }
};

TEST_F(SettingsCommandsTest, SetLanguageAndTheLanguageOfTheNextError)
{
    DesktopFixture f;
    // Only the exact codes are accepted: case, spacing and full names are rejected with the
    // Turkish message, since the language is still "tr".
    for (const char* bad : {"EN", "english", "tr ", "", "En"}) {
        f.forget_file();
        EXPECT_EQ(error_of(set_language(*f.core, bad)), "Desteklenmeyen dil") << bad;
        EXPECT_FALSE(f.file_written());
    }
    // A rejected language leaves the tray texts untouched.
    EXPECT_TRUE(f.desktop.tray_texts.empty());

    ASSERT_TRUE(set_language(*f.core, "en"));
    EXPECT_EQ(f.settings().language, "en");
    EXPECT_EQ(Settings::load(f.core->settings_path).language, "en");
    // Switching to "en" retitles the tray's two entries in English.
    EXPECT_EQ(f.desktop.tray_texts.back(), (std::pair<std::string, std::string>{"Open", "Quit"}));
    // Any command's next error is English.
    EXPECT_EQ(error_of(set_theme(*f.core, "Dark")), "Unsupported theme");
    EXPECT_EQ(error_of(set_language(*f.core, "de")), "Unsupported language");

    ASSERT_TRUE(set_language(*f.core, "tr"));
    EXPECT_EQ(f.desktop.tray_texts.back(), (std::pair<std::string, std::string>{"Aç", "Çık"}));
    EXPECT_EQ(error_of(set_companion(*f.core, true, "Always")), "Geçersiz yoldaş ayarı");
    // Setting the same language again still writes and renames.
    f.forget_file();
    ASSERT_TRUE(set_language(*f.core, "tr"));
    EXPECT_TRUE(f.file_written());
    // Three retitles so far (en, tr, tr): repeating the current language still writes and
    // retitles.
    EXPECT_EQ(f.desktop.tray_texts.size(), 3u);
}

TEST_F(SettingsCommandsTest, LaunchAtStartupFollowsTheService)
{
    DesktopFixture f;
    f.desktop.autostart_error = "registry: access denied";
    f.forget_file();
    // The autostart service's error text is returned verbatim, and the setting is neither changed
    // nor saved.
    EXPECT_EQ(error_of(set_launch_at_startup(*f.core, true)), "registry: access denied");
    EXPECT_FALSE(f.settings().launchAtStartup);
    EXPECT_FALSE(f.file_written());

    f.desktop.autostart_error.clear();
    ASSERT_TRUE(set_launch_at_startup(*f.core, true));
    EXPECT_TRUE(f.settings().launchAtStartup);
    EXPECT_TRUE(f.desktop.autostart);
    ASSERT_TRUE(set_launch_at_startup(*f.core, false));
    EXPECT_FALSE(f.desktop.autostart);
    // The failed attempt still called enable_autostart, which is why it appears twice.
    EXPECT_EQ(f.desktop.calls, (Calls{"enable_autostart", "enable_autostart", "disable_autostart"}));
    EXPECT_FALSE(Settings::load(f.core->settings_path).launchAtStartup);
}

TEST_F(SettingsCommandsTest, StrictModeMatrix)
{
    struct Case {
        bool strict;
        bool running;
        const char* phase;
        bool hosts_off_refused;
        bool strict_off_refused;
    };
    // Turning hosts mode off is refused whenever strict mode is on and a session runs, in either
    // phase. Turning strict mode off is refused during a running focus session even when strict is
    // already off. In that case it stays off, hence the && c.strict check below.
    const Case cases[] = {
        {true, true, "focus", true, true},    {true, true, "break", true, false}, {true, false, "", false, false},
        {false, true, "focus", false, true}, // strict mode already off: still refused
        {false, true, "break", false, false}, {false, false, "", false, false},
    };
    for (const Case& c : cases) {
        std::string where = std::string(c.strict ? "strict " : "") + (c.running ? "running " : "") + c.phase;
        Settings s = Settings::defaults();
        s.language = "en";
        s.strictMode = c.strict;
        s.hostsMode = true;
        DesktopFixture f(s);
        f.set_session(c.running, c.phase);

        auto hosts_off = set_hosts_mode(*f.core, false);
        EXPECT_EQ(error_of(hosts_off),
                  c.hosts_off_refused ? "Strict mode: extra protection can't be turned off during a session" : "")
            << where;
        EXPECT_EQ(f.settings().hostsMode, c.hosts_off_refused) << where;
        // Turning a protection back on is never refused.
        EXPECT_TRUE(set_hosts_mode(*f.core, true)) << where;
        EXPECT_TRUE(f.settings().hostsMode);

        auto strict_off = set_strict_mode(*f.core, false);
        EXPECT_EQ(error_of(strict_off), c.strict_off_refused ? "Strict mode can't be turned off during a session" : "")
            << where;
        EXPECT_EQ(f.settings().strictMode, c.strict_off_refused && c.strict) << where;
        EXPECT_TRUE(set_strict_mode(*f.core, true)) << where;
        EXPECT_TRUE(f.settings().strictMode);
        // Enabling strict mode also writes the strict flag into the session marker.
        EXPECT_TRUE(read_session_json(f.core->data_dir)->strict);
    }
}

TEST_F(SettingsCommandsTest, CompanionAndOnboarding)
{
    Settings s = Settings::defaults();
    s.language = "en";
    DesktopFixture f(s);
    for (const char* bad : {"Always", "never", "background "}) {
        // Invalid values are rejected before the desktop is touched, so no companion sync is
        // called.
        EXPECT_EQ(error_of(set_companion(*f.core, false, bad)), "Invalid companion setting") << bad;
    }
    EXPECT_TRUE(f.desktop.calls.empty());
    EXPECT_TRUE(f.settings().companionEnabled);

    ASSERT_TRUE(set_companion(*f.core, false, "always"));
    EXPECT_FALSE(f.settings().companionEnabled);
    EXPECT_EQ(f.settings().companionWhen, "always");
    set_onboarded(*f.core, true);
    EXPECT_TRUE(f.settings().onboarded);
    EXPECT_TRUE(Settings::load(f.core->settings_path).onboarded);
    // Both set_companion and set_onboarded trigger a companion sync.
    EXPECT_EQ(f.desktop.calls, (Calls{"companion_sync", "companion_sync"}));

    show_main_window(*f.core);
    EXPECT_EQ(f.desktop.calls.back(), "show_main_window");
}

TEST_F(SettingsCommandsTest, ThemeAndNotifications)
{
    DesktopFixture f;
    for (const char* bad : {"Light", " dark", "DARK", "sepia", ""})
        EXPECT_EQ(error_of(set_theme(*f.core, bad)), "Desteklenmeyen tema") << bad;
    EXPECT_EQ(f.settings().theme, "system");
    for (const char* good : {"light", "dark", "system"}) {
        ASSERT_TRUE(set_theme(*f.core, good));
        EXPECT_EQ(Settings::load(f.core->settings_path).theme, good);
    }
    set_notifications(*f.core, false);
    EXPECT_FALSE(f.settings().notifications);
    EXPECT_FALSE(Settings::load(f.core->settings_path).notifications);
}

TEST_F(SettingsCommandsTest, PrepareUpdate)
{
    Settings s = Settings::defaults();
    s.language = "en";
    DesktopFixture f(s);
    f.set_session(true, "break");
    // Any running session blocks an update, even in a break, and no marker is written.
    EXPECT_EQ(error_of(prepare_update(*f.core)), "Can't install an update during a focus session");
    EXPECT_FALSE(read_session_json(f.core->data_dir));

    f.set_session(false, "");
    ASSERT_TRUE(prepare_update(*f.core));
    ASSERT_TRUE(read_session_json(f.core->data_dir));
    // When idle, the marker is written as a clean exit.
    EXPECT_TRUE(read_session_json(f.core->data_dir)->cleanExit);

    // The next change of the live session clears the mark again.
    f.core->set_session(SessionInfo{.running = true, .kind = "quick", .phase = "focus"});
    // A later set_session rewrites the marker with cleanExit cleared.
    EXPECT_FALSE(read_session_json(f.core->data_dir)->cleanExit);
}

TEST_F(SettingsCommandsTest, PrepareUpdateHoldsTheSessionAcrossTheMark)
{
    // A session that starts while prepare_update runs must not end up marked
    // as cleanly exited: either the update is refused or the start comes after
    // the mark and clears it.
    for (int round = 0; round < 20; ++round) {
        DesktopFixture f;
        std::thread starter([&] {
            // Holds the session lock while marking it running and publishing it, so prepare_update
            // either sees the running session or writes its mark before this change lands. Twenty
            // rounds vary the interleaving.
            auto live = f.core->session.lock();
            live->running = true;
            live->phase = "focus";
            f.core->set_session(*live);
        });
        auto result = prepare_update(*f.core);
        starter.join();
        auto marker = read_session_json(f.core->data_dir);
        ASSERT_TRUE(marker);
        // Either outcome of prepare_update is allowed; only the combination of a running session
        // and a clean-exit marker must never occur.
        EXPECT_FALSE(marker->session.running && marker->cleanExit) << "round " << round;
        (void)result;
    }
}

} // namespace
} // namespace vx
