/*
 * Drives the block-list commands (preset switches, custom apps, custom sites) against a Core whose
 * services include a desktop double. Each command edits the active profile's lists, saves the
 * settings file, and republishes rules to the watcher and domains to the bridge. Tests check the
 * stored lists, whether the file was written (after forget_file removes it), and what the watcher
 * or bridge now holds. The fixture sets the process-wide language from the settings, so tests that
 * switch it reset it to "tr" at the end.
 */
#include <gtest/gtest.h>

#include "core/block_list_commands.h"
#include "core/command_fixture.h"

namespace vx {
namespace {

using test::DesktopFixture;
using test::error_of;
using Strings = std::vector<std::string>;

// Accepts only lowercase 8-4-4-4-12 hex with hyphens at 8, 13, 18 and 23, and requires the version
// digit at index 14 to be 4, the form of a random UUID.
bool is_hyphenated_uuid(const std::string& id)
{
    if (id.size() != 36)
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        char c = id[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return id[14] == '4';
}

TEST(PresetSwitches, RemoveEveryCopyThenAppendOnce)
{
    DesktopFixture f;
    // steam stored twice on purpose, to see both copies go.
    f.core->settings.with([](Settings& s) { s.profiles[0].enabledAppPresets = {"steam", "epic", "steam"}; });

    // Enabling removes every copy, then appends one at the end, so the order becomes {"epic",
    // "steam"}.
    set_app_preset(*f.core, "steam", true);
    EXPECT_EQ(f.active().enabledAppPresets, (Strings{"epic", "steam"}));
    set_app_preset(*f.core, "steam", false);
    EXPECT_EQ(f.active().enabledAppPresets, (Strings{"epic"}));
    EXPECT_TRUE(f.watch->copy().rules.size() == 2u); // epic's two rules reach the watcher

    f.forget_file();
    // An unknown preset id is stored as given but adds no domains to the bridge.
    set_site_preset(*f.core, "no-such-preset", true);
    set_site_preset(*f.core, "youtube", true);
    EXPECT_EQ(f.active().enabledSitePresets, (Strings{"no-such-preset", "youtube"}));
    // Bridge domains come out sorted: the youtube preset's two.
    EXPECT_EQ(f.bridge->state.copy().domains, (Strings{"youtu.be", "youtube.com"}));
    EXPECT_TRUE(f.file_written());
}

TEST(PresetSwitches, ActOnTheActiveProfileOnly)
{
    DesktopFixture f(test::two_profiles());
    // With p2 active, only p2's list changes.
    f.core->settings.with([](Settings& s) { s.activeProfile = "p2"; });
    set_site_preset(*f.core, "kick", true);
    auto s = f.settings();
    EXPECT_TRUE(s.profiles[0].enabledSitePresets.empty());
    EXPECT_EQ(s.profiles[1].enabledSitePresets, Strings{"kick"});
}

TEST(InsertCustomApp, Table)
{
    // An error means refused with nothing stored; no error and no added means accepted with
    // nothing new, as for a duplicate.
    struct Case {
        const char* what;
        const char* name;
        const char* exe;
        std::optional<std::string> path;
        std::vector<CustomApp> existing;
        bool english;
        std::optional<std::string> error;
        std::optional<CustomApp> added; // id not compared
    };
    // Stored with an upper-case exe, so the duplicate case shows that matching ignores case.
    const CustomApp game{"g", "Game", "GAME.EXE", std::nullopt, std::nullopt};
    // clang-format off
    const Case cases[] = {
        {"blanks around exe, blank name", " ", "\t Game.EXE \u00a0", std::nullopt, {}, false, std::nullopt,
         CustomApp{"", "Game.EXE", "Game.EXE", std::nullopt, std::nullopt}},
        {"empty name", "", "Game.EXE", std::nullopt, {}, false, std::nullopt,
         CustomApp{"", "Game.EXE", "Game.EXE", std::nullopt, std::nullopt}},
        {"name trimmed", "  My Game ", "game.exe", std::nullopt, {}, false, std::nullopt,
         CustomApp{"", "My Game", "game.exe", std::nullopt, std::nullopt}},
        {"duplicate in other case", "x", "game.exe", std::nullopt, {game}, false, std::nullopt, std::nullopt},
        {"blank path stores none", "G", "g.exe", "   ", {}, false, std::nullopt, CustomApp{"", "G", "g.exe", std::nullopt, std::nullopt}},
        {"path kept with its blanks", "G", "g.exe", " C:\\g.exe ", {}, false, std::nullopt,
         CustomApp{"", "G", "g.exe", std::nullopt, " C:\\g.exe "}},
        {"only the extension", "", ".exe", std::nullopt, {}, false, std::nullopt, CustomApp{"", ".exe", ".exe", std::nullopt, std::nullopt}},
#ifdef _WIN32
        {"no extension, Turkish", "G", "game", std::nullopt, {}, false, "Dosya adı .exe ile bitmeli", std::nullopt},
        {"no extension, English", "G", "game", std::nullopt, {}, true, "The file name must end with .exe", std::nullopt},
        {"empty exe", "G", "  ", std::nullopt, {}, true, "The file name must end with .exe", std::nullopt},
        {"exe then a blank inside", "G", "game.exe x", std::nullopt, {}, true, "The file name must end with .exe", std::nullopt},
#else
        // A Linux program is typed by its own name and matched by the image
        // name the process table gives it.
        {"program name", "", " firefox ", std::nullopt, {}, false, std::nullopt,
         CustomApp{"", "firefox", "firefox.exe", std::nullopt, std::nullopt}},
        {"program name, a name given", "Browser", "firefox", std::nullopt, {}, false, std::nullopt,
         CustomApp{"", "Browser", "firefox.exe", std::nullopt, std::nullopt}},
        {"program name with a dot", "", "python3.11", std::nullopt, {}, false, std::nullopt,
         CustomApp{"", "python3.11", "python3.11.exe", std::nullopt, std::nullopt}},
        {"program name of a stored program", "x", "GAME", std::nullopt, {game}, false, std::nullopt, std::nullopt},
        {"empty, Turkish", "G", "  ", std::nullopt, {}, false, "Programın adını yaz", std::nullopt},
        {"empty, English", "G", "", std::nullopt, {}, true, "Type the program's name", std::nullopt},
#endif
    };
    // clang-format on
    for (const Case& c : cases) {
        Settings s = Settings::defaults();
        // The language decides the error text, so each case has a fresh fixture in its own
        // language.
        s.language = c.english ? "en" : "tr";
        s.profiles[0].customApps = c.existing;
        DesktopFixture f(s);
        // The file is removed first, so file_written shows whether this call saved.
        f.forget_file();
        auto result = insert_custom_app(*f.core, c.name, c.exe, c.path);
        auto apps = f.active().customApps;
        if (c.error) {
            EXPECT_EQ(error_of(result), *c.error) << c.what;
            EXPECT_EQ(apps, c.existing) << c.what;
            EXPECT_FALSE(f.file_written()) << c.what;
            continue;
        }
        EXPECT_TRUE(result) << c.what;
        // A duplicate still counts as success and still saves the file.
        EXPECT_TRUE(f.file_written()) << c.what;
        if (!c.added) {
            EXPECT_EQ(apps, c.existing) << c.what;
            continue;
        }
        ASSERT_EQ(apps.size(), c.existing.size() + 1) << c.what;
        CustomApp got = apps.back();
        // The id is a random UUID, so it is checked for form and then blanked before the
        // comparison.
        EXPECT_TRUE(is_hyphenated_uuid(got.id)) << got.id;
        got.id = "";
        EXPECT_EQ(got, *c.added) << c.what;
    }
    // DesktopFixture changes the process-wide language; this puts back the Turkish the other tests
    // expect.
    set_language_from("tr");
}

TEST(AddCustomAppFromPath, Table)
{
    struct Case {
        const char* path;
        // The name is what the stored app is called; without one the path is refused with error.
        std::optional<std::string> name; // none: refused
        std::string exe;
        const char* error = "";
    };
    // clang-format off
    const Case cases[] = {
        {"C:\\Games\\Studio\\Game.Launcher.exe", "Game.Launcher", "Game.Launcher.exe"},
        {"/opt/games/Game.Launcher.exe", "Game.Launcher", "Game.Launcher.exe"},
        {"C:/Mixed\\sep/Tool.EXE", "Tool", "Tool.EXE"},
        {"C:\\Games\\tool.exe\\", "tool", "tool.exe"},
        {"C:\\Games\\.\\tool.exe\\.", "tool", "tool.exe"},
        {"C:tool.exe", "tool", "tool.exe"},
        {"\\\\server\\share\\tool.exe", "tool", "tool.exe"},
        {"/games/.hidden.exe", ".hidden", ".hidden.exe"},
        {"/games/.exe", ".exe", ".exe"},
        {"/games/bad\xff.exe", "bad\xef\xbf\xbd", "bad\xef\xbf\xbd.exe"},
        {"", std::nullopt, "", "Geçersiz dosya yolu"},
        {"C:\\", std::nullopt, "", "Geçersiz dosya yolu"},
        {"C:", std::nullopt, "", "Geçersiz dosya yolu"},
        {"/", std::nullopt, "", "Geçersiz dosya yolu"},
        {"\\\\server\\share\\", std::nullopt, "", "Geçersiz dosya yolu"},
        {"C:\\Games\\..", std::nullopt, "", "Geçersiz dosya yolu"},
        {".", std::nullopt, "", "Geçersiz dosya yolu"},
    };
    // clang-format on
    for (bool english : {false, true}) {
        // Every case runs in both languages; the refusal text stays Turkish in each.
        for (const Case& c : cases) {
            Settings s = Settings::defaults();
            s.language = english ? "en" : "tr";
            DesktopFixture f(s);
            // Expected: "/" and "\" both split the path on any platform; trailing separators and
            // "." parts are skipped; the name is the file name less its ".exe", in any case; an
            // invalid byte becomes the replacement character; an empty path, a root, a bare drive,
            // a share root, "." or a path ending in ".." is refused.
            auto result = add_custom_app_from_path(*f.core, c.path);
            auto apps = f.active().customApps;
            if (!c.name) {
                // The path check has one Turkish text for both languages.
                EXPECT_EQ(error_of(result), c.error) << c.path;
                EXPECT_TRUE(apps.empty());
                continue;
            }
            ASSERT_TRUE(result) << c.path << ": " << result.error();
            ASSERT_EQ(apps.size(), 1u);
            EXPECT_EQ(apps[0].name, *c.name) << c.path;
            EXPECT_EQ(apps[0].exe, c.exe) << c.path;
            // The stored path is the input as typed, trailing separators included.
            EXPECT_EQ(apps[0].path, std::optional<std::string>(c.path));
        }
    }
    set_language_from("tr");
}

TEST(AddCustomAppFromPath, FilesThatAreNoProgramsFollowTheImageNameRule)
{
    DesktopFixture f;
    auto lnk = add_custom_app_from_path(*f.core, "C:\\Users\\me\\Desktop\\Game.lnk");
    auto folder = add_custom_app_from_path(*f.core, "C:\\Games\\Studio\\");
#ifdef _WIN32
    EXPECT_EQ(error_of(lnk), "Dosya adı .exe ile bitmeli");
    EXPECT_EQ(error_of(folder), "Dosya adı .exe ile bitmeli");
    EXPECT_TRUE(f.active().customApps.empty());
#else
    // Without the platform's check of the picked file, the file's own name
    // is taken, with the ".exe" the process table adds.
    (void)lnk;
    (void)folder;
    auto apps = f.active().customApps;
    ASSERT_EQ(apps.size(), 2u);
    // The backslash also splits here, so "Studio\" gives "Studio".
    EXPECT_EQ(apps[0].exe, "Game.lnk.exe");
    EXPECT_EQ(apps[1].exe, "Studio.exe");
#endif
}

// The Linux desktop's picked files: launchers and programs without ".exe".
#ifndef _WIN32
// The platform's check decides what a picked file stands for: its refusal
// is the answer, unchanged, and nothing is stored; a launcher's program is
// stored under the launcher's name and matched by the program's image name.
TEST(AddCustomAppFromPath, ThePlatformsCheckOfThePickedFile)
{
    DesktopFixture f;
    std::vector<std::string> asked;
    Services services = f.core->services;
    // Records every path asked and answers by suffix: a refusal, a launcher naming its program, a
    // second program that maps to the same image name, or the path itself with no name.
    services.resolve_picked_program = [&](const std::string& path) -> std::expected<PickedProgram, std::string> {
        asked.push_back(path);
        if (path.ends_with("readme.txt"))
            return std::unexpected(std::string("That file isn't an executable program"));
        if (path.ends_with(".desktop"))
            return PickedProgram{"Firefox Web Browser", "/snap/bin/firefox", "/snap/bin/firefox"};
        if (path.ends_with("flatpak"))
            return PickedProgram{"Firefox", "firefox", path};
        return PickedProgram{"", path, path};
    };
    // The Core is rebuilt so its services carry this check.
    f.core = std::make_unique<Core>(CoreInit{.data_dir = f.dir.path(),
                                             .services = services,
                                             .watch = f.watch,
                                             .bridge = f.bridge,
                                             .settings = Settings::defaults(),
                                             .stats = {},
                                             .pet = {},
                                             .hosts_applied = {}});
    // The check's refusal is the command's error, word for word.
    EXPECT_EQ(error_of(add_custom_app_from_path(*f.core, "/home/me/readme.txt")),
              "That file isn't an executable program");
    EXPECT_TRUE(f.active().customApps.empty());
    // The empty path is refused before the check, which is why asked ends with four entries.
    EXPECT_EQ(error_of(add_custom_app_from_path(*f.core, "")), "Geçersiz dosya yolu");

    ASSERT_TRUE(add_custom_app_from_path(*f.core, "/usr/share/applications/firefox_firefox.desktop"));
    ASSERT_TRUE(add_custom_app_from_path(*f.core, "/opt/games/Game.Launcher"));
    ASSERT_TRUE(add_custom_app_from_path(*f.core, "/var/lib/flatpak/app/flatpak"));
    auto apps = f.active().customApps;
    // The Flatpak answer's program gives "firefox.exe" again, so it counts as already stored.
    ASSERT_EQ(apps.size(), 2u) << "the Flatpak Firefox is the Firefox already added";
    EXPECT_EQ(apps[0],
              (CustomApp{apps[0].id, "Firefox Web Browser", "firefox.exe", std::nullopt, "/snap/bin/firefox"}));
    // With no name from the check, the name drops the file's last extension while the image name
    // adds ".exe" to the whole file name.
    EXPECT_EQ(apps[1], (CustomApp{apps[1].id, "Game", "Game.Launcher.exe", std::nullopt, "/opt/games/Game.Launcher"}));
    EXPECT_EQ(asked.size(), 4u) << "an empty path is refused before the check";
}
#endif

TEST(RemoveCustomApp, ExactIdOnly)
{
    Settings s = Settings::defaults();
    s.profiles[0].customApps
        = {{"a", "A", "a.exe", std::nullopt, std::nullopt}, {"b", "B", "b.exe", std::nullopt, std::nullopt}};
    DesktopFixture f(s);
    // "A" is a name, not an id, so nothing is removed.
    remove_custom_app(*f.core, "A");
    EXPECT_EQ(f.active().customApps.size(), 2u);
    remove_custom_app(*f.core, "a");
    ASSERT_EQ(f.active().customApps.size(), 1u);
    EXPECT_EQ(f.active().customApps[0].id, "b");
    // The watcher's rules are rebuilt from what is left.
    EXPECT_EQ(f.watch->copy().rules, (std::vector<WatchRule>{{"b", "B", "b.exe", std::nullopt}}));
}

TEST(AddCustomSite, Normalisation)
{
    struct Case {
        const char* input;
        std::optional<std::string> domain;
    };
    // clang-format off
    const Case cases[] = {
        {"  HTTPS://www.Example.com:8080/watch?v=1 \t", "example.com"},
        {"http://www.www.example.com#top", "example.com"},
        {"https://http://example.com", "example.com"},
        {"http://https://example.com", std::nullopt}, // "https" is left
        {"example.com?q=a/b", "example.com"},
        {"WWW.Sub.Example.COM/", "sub.example.com"},
        {"user@example.com", "user@example.com"},
        {"example.com.", "example.com."},
        {"a.b", "a.b"},
        {"...", "..."},
        {"ÇAY.COM", "çay.com"},
        {"localhost", std::nullopt},
        {"a.", std::nullopt},
        {"my site.com", std::nullopt},
        {"www.", std::nullopt},
        {"https://", std::nullopt},
        {"", std::nullopt},
        {"ex:ample.com", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(normalize_site(c.input), c.domain) << c.input;
}

TEST(AddCustomSite, StoresOnceAndRefusesInBothLanguages)
{
    for (const char* language : {"tr", "en"}) {
        Settings s = Settings::defaults();
        s.language = language;
        s.profiles[0].enabledSitePresets = {"youtube"};
        DesktopFixture f(s);
        f.forget_file();
        auto bad = add_custom_site(*f.core, "localhost");
        // Turkish in both languages.
        EXPECT_EQ(error_of(bad), "Geçerli bir alan adı yaz (örn. youtube.com)");
        EXPECT_FALSE(f.file_written());

        ASSERT_TRUE(add_custom_site(*f.core, "https://www.youtube.com/"));
        // Normalises to youtube.com, already stored, so nothing is added.
        ASSERT_TRUE(add_custom_site(*f.core, "YouTube.com"));
        ASSERT_TRUE(add_custom_site(*f.core, "example.org"));
        EXPECT_EQ(f.active().customSites, (Strings{"youtube.com", "example.org"}));
        // Domains are the custom sites and the preset's merged, each listed once, sorted.
        EXPECT_EQ(f.bridge->state.copy().domains, (Strings{"example.org", "youtu.be", "youtube.com"}));
        EXPECT_TRUE(f.file_written());
    }
    set_language_from("tr");
}

TEST(RemoveCustomSite, ExactEntryOnly)
{
    Settings s = Settings::defaults();
    s.profiles[0].customSites = {"example.com", "other.com"};
    DesktopFixture f(s);
    f.forget_file();
    // Matching is exact, so nothing goes, yet the file is written anyway.
    remove_custom_site(*f.core, "Example.com");
    EXPECT_EQ(f.active().customSites, (Strings{"example.com", "other.com"}));
    EXPECT_TRUE(f.file_written());
    remove_custom_site(*f.core, "example.com");
    EXPECT_EQ(f.active().customSites, Strings{"other.com"});
    EXPECT_EQ(f.bridge->state.copy().domains, Strings{"other.com"});
}

} // namespace
} // namespace vx
