// Browser detection: the name table, command lines, the installed list and
// the XDG sources.

#include <gtest/gtest.h>

#include <filesystem>

#include "enforce/browsers.h"
#include "support/fakes.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

TEST(BridgeBrowsers, DefaultNameTable)
{
    // A program id is matched against name markers in table order, and the first marker found
    // wins, so "ChromeHTML-brave" is Google Chrome. Ids with no marker, including
    // "chromium.desktop" and the empty string, come back unchanged.
    struct Case {
        std::string id, want;
        // clang-format off
    } cases[] = {
        {"MSEdgeHTM", "Microsoft Edge"},     {"FirefoxURL-308046B0AF4A39CB", "Firefox"},
        {"ChromeHTML", "Google Chrome"},     {"BraveHTML", "Brave"},
        {"OperaStable", "Opera"},            {"VivaldiHTM.X", "Vivaldi"},
        {"helium.desktop", "Helium"},        {"firefox-esr.desktop", "Firefox"},
        {"ChromeHTML-brave", "Google Chrome"}, // the first marker in table order wins
        {"SomeOtherBrowser", "SomeOtherBrowser"},
        {"chromium.desktop", "chromium.desktop"},
        {"", ""},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(default_browser_name(c.id), c.want) << c.id;
}

TEST(BridgeBrowsers, CommandLinePathTable)
{
    // A leading quoted path is taken up to its closing quote, or to the end when unterminated. An
    // unquoted line is cut before the first " --" argument, while a single-dash "-flag" stays part
    // of the path. Surrounding spaces are trimmed.
    struct Case {
        std::string line, want;
    } cases[] = {
        {R"("C:\Program Files\Browser\browser.exe" --single-argument %1)", R"(C:\Program Files\Browser\browser.exe)"},
        {R"(  "C:\unterminated\browser.exe)", R"(C:\unterminated\browser.exe)"},
        {R"(C:\Browser\browser.exe --flag --other)", R"(C:\Browser\browser.exe)"},
        {R"(C:\Browser\browser.exe -flag)", R"(C:\Browser\browser.exe -flag)"},
        {"  /usr/bin/browser  ", "/usr/bin/browser"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command_line_path(c.line), c.want) << c.line;
}

TEST(BridgeBrowsers, InstalledListSkipsMissingAndRepeatedPaths)
{
    // Only "C:/gone.exe" counts as missing.
    auto exists = [](const std::string& path) { return path != "C:/gone.exe"; };
    BrowserList list;
    add_installed_browser(list, "Edge (machine)", "C:/Edge/msedge.exe", exists);
    add_installed_browser(list, "Gone", "C:/gone.exe", exists);
    // This path differs from the first only in case and is treated as a repeat, so the first name,
    // "Edge (machine)", is kept.
    add_installed_browser(list, "Edge (user)", "c:/EDGE/MSEDGE.exe", exists);
    add_installed_browser(list, "Other", "C:/Other/other.exe", exists);
    EXPECT_EQ(
        list.installed,
        (std::vector<InstalledBrowser>{{"Edge (machine)", "C:/Edge/msedge.exe"}, {"Other", "C:/Other/other.exe"}}));
}

// Builds an isolated XDG layout in a temporary folder: a config home, one config dir, a data home,
// two data dirs, and a bin folder that stands for PATH.
struct XdgFixture {
    TempDir dir;
    XdgPlaces places;
    XdgFixture()
    {
        places.config_home = dir / "config";
        places.config_dirs = {dir / "etc-xdg"};
        places.data_home = dir / "data";
        places.data_dirs = {dir / "usr-share", dir / "usr-local-share"};
        places.path_dirs = {dir / "bin"};
    }
    // Writes a small script into the bin folder so that lookups through path_dirs find the name,
    // and returns its full path.
    fs::path program(const std::string& name)
    {
        fs::path path = dir / "bin" / name;
        write_text(path, "#!/bin/sh\n");
        return path;
    }
    // Writes a .desktop entry under the given data folder's applications directory.
    void desktop(const fs::path& data_dir, const std::string& id, const std::string& body)
    {
        write_text(data_dir / "applications" / id, body);
    }
};

TEST(BridgeBrowsers, XdgDefaultAndInstalledBrowsers)
{
    XdgFixture f;
    fs::path chromium = f.program("chromium");
    fs::path firefox = f.program("firefox-esr");
    // The user's mimeapps.list is read ahead of the system one. Only its [Default Applications]
    // section counts, and the first id listed for https becomes the default.
    write_text(
        f.places.config_home / "mimeapps.list",
        "[Added Associations]\nx-scheme-handler/https=other.desktop;\n"
        "[Default "
        "Applications]\ntext/html=chromium.desktop\nx-scheme-handler/https=firefox-esr.desktop;chromium.desktop;\n");
    write_text(f.dir / "usr-share" / "applications" / "mimeapps.list",
               "[Default Applications]\nx-scheme-handler/https=chromium.desktop\n");

    // Only the main [Desktop Entry] Name and Exec count. Name[tr] and the action's Exec are
    // ignored.
    f.desktop(f.dir / "usr-share", "chromium.desktop",
              "[Desktop Entry]\nType=Application\nName[tr]=Krom\nName=Chromium\nExec=chromium %U\n"
              "Categories=Network;WebBrowser;\n[Desktop Action new-window]\nName=New Window\nExec=other\n");
    f.desktop(f.dir / "usr-share", "firefox-esr.desktop",
              "[Desktop Entry]\nType=Application\nName=Firefox ESR\nExec=\"" + firefox.string()
                  + "\" %u\n"
                    "MimeType=text/html;x-scheme-handler/https;\n");
    // The same program under another id is listed once.
    f.desktop(f.dir / "usr-local-share", "chromium-copy.desktop",
              "[Desktop Entry]\nType=Application\nName=Chromium Copy\nExec=" + chromium.string()
                  + "\nCategories=WebBrowser;\n");
    // Not browsers, hidden, or with a program that is gone.
    f.desktop(f.dir / "usr-share", "editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=chromium\nCategories=Utility;\n");
    f.desktop(f.dir / "usr-share", "gone.desktop",
              "[Desktop Entry]\nType=Application\nName=Gone\nExec=/nowhere/gone %U\nCategories=WebBrowser;\n");
    f.desktop(f.dir / "usr-share", "vivaldi.desktop",
              "[Desktop Entry]\nType=Application\nName=Vivaldi\nExec=chromium\nCategories=WebBrowser;\n");
    // The user's own file of the same id hides the system's.
    f.desktop(f.dir / "data", "vivaldi.desktop", "[Desktop Entry]\nType=Application\nName=Vivaldi\nHidden=true\n");

    // defaultName comes out as "Firefox", not the entry's "Firefox ESR". Chromium is listed once
    // under its first entry's name, because chromium-copy points at the same program. Vivaldi is
    // hidden by the user's Hidden=true copy, and Firefox ESR qualifies through its MimeType line
    // alone.
    BrowserList list = detect_browsers(f.places);
    EXPECT_EQ(list.defaultProgId, "firefox-esr.desktop");
    EXPECT_EQ(list.defaultName, "Firefox");
    EXPECT_EQ(list.installed,
              (std::vector<InstalledBrowser>{{"Chromium", chromium.string()}, {"Firefox ESR", firefox.string()}}));
}

// Snap and Flatpak browsers start through a runner: the runner is not the
// browser, and two Flatpak browsers are two entries.
TEST(BridgeBrowsers, LaunchOfAnExecLine)
{
    XdgFixture f;
    const std::string flatpak = f.program("flatpak").string();
    const std::string chromium = f.program("chromium").string();
    struct Case {
        std::string exec;
        std::optional<BrowserLaunch> want;
    };
    // Field codes such as %U are dropped. A bare name is resolved through path_dirs, and a quoted
    // path with spaces is kept whole. A leading env and its VAR=value words are skipped. "snap run
    // X" becomes /snap/bin/X. "flatpak run" keeps the runner, "run" and the app id, drops the
    // options, and fills both a path string and a command vector, while other launches leave
    // command empty. When no program or app id remains, the result is nullopt.
    const Case cases[] = {
        {"chromium %U", BrowserLaunch{chromium, {}}},
        {"\"/opt/my browser/run\" --new-window %u", BrowserLaunch{"/opt/my browser/run", {}}},
        {"env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/firefox_firefox.desktop /snap/bin/firefox %u",
         BrowserLaunch{"/snap/bin/firefox", {}}},
        {"/usr/bin/snap run chromium %U", BrowserLaunch{"/snap/bin/chromium", {}}},
        {"/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=firefox --file-forwarding org.mozilla.firefox "
         "@@u %u @@",
         BrowserLaunch{"/usr/bin/flatpak run org.mozilla.firefox", {"/usr/bin/flatpak", "run", "org.mozilla.firefox"}}},
        {"flatpak run com.brave.Browser",
         BrowserLaunch{flatpak + " run com.brave.Browser", {flatpak, "run", "com.brave.Browser"}}},
        {"env GDK_BACKEND=x11 chromium", BrowserLaunch{chromium, {}}},
        {"flatpak run", std::nullopt},
        {"env A=1", std::nullopt},
        {"   ", std::nullopt},
    };
    // has_value is compared first, so a mismatch stops before the fields are dereferenced.
    for (const Case& c : cases) {
        auto got = browser_launch(c.exec, f.places.path_dirs);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.exec;
        if (!got)
            continue;
        EXPECT_EQ(got->path, c.want->path) << c.exec;
        EXPECT_EQ(got->command, c.want->command) << c.exec;
    }
}

TEST(BridgeBrowsers, SnapAndFlatpakBrowsersAreEntriesOfTheirOwn)
{
    XdgFixture f;
    const std::string flatpak = f.program("flatpak").string();
    // The default comes from mimeapps even though its program is missing, so Chrome is not among
    // the installed entries.
    write_text(f.places.config_home / "mimeapps.list",
               "[Default Applications]\nx-scheme-handler/https=google-chrome.desktop\n");
    f.desktop(f.dir / "usr-share", "google-chrome.desktop",
              "[Desktop Entry]\nType=Application\nName=Google Chrome\nExec=/nowhere/google-chrome-stable %U\n"
              "Categories=WebBrowser;\n");
    f.desktop(f.dir / "usr-share", "org.mozilla.firefox.desktop",
              "[Desktop Entry]\nType=Application\nName=Firefox\nExec=flatpak run --command=firefox "
              "org.mozilla.firefox %u\nCategories=WebBrowser;\n");
    // Brave qualifies through its MimeType alone. Two Flatpak apps stay two entries because their
    // app ids differ.
    f.desktop(f.dir / "usr-share", "com.brave.Browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Brave\nExec=flatpak run com.brave.Browser %U\n"
              "MimeType=x-scheme-handler/https;\n");
    BrowserList list = detect_browsers(f.places);
    EXPECT_EQ(list.defaultProgId, "google-chrome.desktop");
    EXPECT_EQ(list.defaultName, "Google Chrome") << "the entry's Name, not its id";
    EXPECT_EQ(list.installed,
              (std::vector<InstalledBrowser>{
                  {"Brave", flatpak + " run com.brave.Browser", {flatpak, "run", "com.brave.Browser"}},
                  {"Firefox", flatpak + " run org.mozilla.firefox", {flatpak, "run", "org.mozilla.firefox"}},
              }));
    // The JSON holds only name and path for each installed browser, not the command vector.
    EXPECT_EQ(to_json(list).dump(),
              "{\"defaultProgId\":\"google-chrome.desktop\",\"defaultName\":\"Google Chrome\",\"installed\":["
              "{\"name\":\"Brave\",\"path\":\""
                  + flatpak
                  + " run com.brave.Browser\"},"
                    "{\"name\":\"Firefox\",\"path\":\""
                  + flatpak + " run org.mozilla.firefox\"}]}");
}

TEST(BridgeBrowsers, NothingFoundGivesEmptyFields)
{
    XdgFixture f;
    // With no files at all, every field equals a default-constructed BrowserList.
    BrowserList list = detect_browsers(f.places);
    EXPECT_EQ(list, BrowserList{});
}

} // namespace
} // namespace vx::test
