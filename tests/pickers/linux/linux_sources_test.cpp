/*
 * Tests the Linux sources behind the app pickers: desktop entries are parsed and their Exec
 * reduced to a program searched on a given PATH, Flatpak metadata and snap.yaml become packages,
 * and icon themes turn icon names into files. XdgFixture builds a small machine in a temporary
 * folder. DesktopShortcutResolver reads its application folders and LinuxPackageSource its Flatpak
 * and Snap folders, and collect_installed_apps merges both, while IconTheme and DesktopIconSource
 * map programs to icon files. The last test runs the JSON commands with the environment pointed at
 * the same folders.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "pickers/icons.h"
#include "pickers/linux/desktop_entry.h"
#include "pickers/linux/desktop_shortcuts.h"
#include "pickers/linux/icon_theme.h"
#include "pickers/linux/packaged_apps.h"
#include "pickers/pickers.h"
#include "pickers/test_helpers.h"
#include "support/fakes.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::EnvGuard;
using test::TempDir;
using test::write_text;

// Owner read, write and execute only; find_program passes over files without the execute bit, as
// dir/one/tool shows.
void write_program(const fs::path& path)
{
    write_text(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all);
}

// A real PNG of one colour, `size` pixels square.
void write_png(const fs::path& path, int size, std::uint8_t red)
{
    // Four bytes per pixel, so a 24-pixel icon takes 24*24*4 = 2304 bytes; the cast keeps the
    // product in size_t.
    Pixels rgba(static_cast<std::size_t>(size) * size * 4);
    // Each pixel is red, 20, 30, 255 in RGBA order; the 24-pixel editor icon therefore loads back
    // as 30, 20, 2, 255 in the loader's blue-first order.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = red;
        rgba[i + 1] = 20;
        rgba[i + 2] = 30;
        rgba[i + 3] = 255;
    }
    write_text(path, encode_png_rgba(rgba, size, size).value());
}

TEST(DesktopEntry, ReadsTheDesktopEntryGroup)
{
    auto entry = parse_desktop_entry(R"(# comment
[Other]
Name=Wrong
[Desktop Entry]
Type=Application
Name=Text\sEditor\\2
Name[tr]=Metin
Exec="/opt/My Editor/edit" %F
TryExec=edit
Icon=editor
NoDisplay=false
Hidden=true
Name=Ignored second
[Desktop Action new]
Exec=wrong
)");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "Application");
    EXPECT_EQ(entry->name, "Text Editor\\2");
    EXPECT_EQ(entry->exec, "\"/opt/My Editor/edit\" %F");
    EXPECT_EQ(entry->try_exec, "edit");
    EXPECT_EQ(entry->icon, "editor");
    EXPECT_FALSE(entry->no_display);
    EXPECT_TRUE(entry->hidden);
    // Without a [Desktop Entry] group no entry is returned.
    EXPECT_FALSE(parse_desktop_entry("[Desktop Action x]\nExec=a\n"));
}

// The program is the first word with quotes removed and \" unescaped; a leading env and the
// NAME=value words after it are skipped. An open quote, an empty line, or env with nothing after
// its assignments give no program.
TEST(ExecProgram, FirstArgumentUnquoted)
{
    struct Case {
        std::string_view exec;
        std::optional<std::string> program;
    };
    const Case cases[] = {
        {"/usr/bin/chromium %U", "/usr/bin/chromium"},
        {"vim %F", "vim"},
        {"\"/opt/My App/app\" --flag", "/opt/My App/app"},
        {"\"/opt/a\\\"b/app\"", "/opt/a\"b/app"},
        {"env BAMF=1 GDK_BACKEND=x11 /snap/bin/notes %U", "/snap/bin/notes"},
        {"  spaced   out", "spaced"},
        {"\"unterminated", std::nullopt},
        {"", std::nullopt},
        {"env A=1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exec_program(c.exec), c.program) << c.exec;
}

// The search path is walked in order: the missing folder and the empty entry between the two
// colons are skipped, and one/tool is passed over for lacking the execute bit. An absolute name
// comes back as is, without a check that it exists.
TEST(FindProgram, SearchesExecutablesOnThePath)
{
    TempDir dir;
    write_text(dir / "one" / "tool", "not executable");
    write_program(dir / "two" / "tool");
    std::string path = (dir / "missing").string() + "::" + (dir / "one").string() + ":" + (dir / "two").string();
    EXPECT_EQ(find_program("tool", path), dir / "two" / "tool");
    EXPECT_EQ(find_program("nothing", path), std::nullopt);
    EXPECT_EQ(find_program("/abs/prog", path), fs::path("/abs/prog"));
    EXPECT_EQ(find_program("", path), std::nullopt);
}

// A machine in a folder: application folders, programs, icon themes,
// Flatpak and Snap installs.
class XdgFixture : public ::testing::Test {
protected:
    TempDir dir;
    fs::path sys = dir / "share";
    // Sits where HOME/.local/share is, so with XDG_DATA_HOME unset the last test finds the user's
    // applications here.
    fs::path user = dir / "home" / ".local" / "share";
    fs::path bin = dir / "bin";

    void SetUp() override
    {
        write_program(bin / "editor");
        write_program(bin / "vim.basic");
        // Vim's TryExec and Exec name the link, yet the expected entry is vim.basic, so links are
        // followed to the program they point at.
        fs::create_symlink(bin / "vim.basic", bin / "vim");
        write_program(bin / "hidden-tool");
        write_program(bin / "sub");
        write_program(bin / "over");
        write_program(bin / "remover");
        // Of these, only Editor, Vim and, through the user copy, Sub are expected in the list.
        // Hidden has NoDisplay, Gone's TryExec program is absent though its Exec exists, Nowhere's
        // program is absent, Site is a Link, and notes.txt isn't a .desktop file; Remove Files is
        // left out as well.
        auto apps = sys / "applications";
        write_text(apps / "editor.desktop",
                   "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\nIcon=editor\n");
        write_text(apps / "vim.desktop", "[Desktop Entry]\nType=Application\nName=Vim\nTryExec=vim\nExec=vim %F\n");
        write_text(apps / "hidden.desktop",
                   "[Desktop Entry]\nType=Application\nName=Hidden\nExec=hidden-tool\nNoDisplay=true\n");
        write_text(apps / "gone.desktop",
                   "[Desktop Entry]\nType=Application\nName=Gone\nTryExec=not-installed\nExec=editor\n");
        write_text(apps / "noexec.desktop", "[Desktop Entry]\nType=Application\nName=Nowhere\nExec=not-installed\n");
        write_text(apps / "site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.com\n");
        write_text(apps / "over.desktop", "[Desktop Entry]\nType=Application\nName=Over\nExec=over\n");
        write_text(apps / "kde" / "sub.desktop", "[Desktop Entry]\nType=Application\nName=System Sub\nExec=sub\n");
        write_text(apps / "remove.desktop", "[Desktop Entry]\nType=Application\nName=Remove Files\nExec=remover\n");
        write_text(apps / "notes.txt", "[Desktop Entry]\nType=Application\nName=Text\nExec=editor\n");
        // The user's files override the system's of the same id.
        write_text(user / "applications" / "over.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
        // kde/sub.desktop has the id kde-sub.desktop, so this file replaces it and only User Sub
        // is listed.
        write_text(user / "applications" / "kde-sub.desktop",
                   "[Desktop Entry]\nType=Application\nName=User Sub\nExec=sub\n");

        // Flatpak: an app and a runtime.
        auto flatpak = dir / "flatpak";
        // The expected program is files/bin/paint-bin, named by --command, not the metadata's
        // command=paint.
        write_text(flatpak / "exports/share/applications/org.example.Paint.desktop",
                   "[Desktop Entry]\nType=Application\nName=Paint\nIcon=org.example.Paint\n"
                   "Exec=/usr/bin/flatpak run --branch=stable --command=paint-bin org.example.Paint\n"
                   "X-Flatpak=org.example.Paint\n");
        write_text(flatpak / "app/org.example.Paint/current/active/metadata",
                   "[Application]\nname=org.example.Paint\nruntime=org.example.Platform/x86_64/1\ncommand=paint\n");
        write_program(flatpak / "app/org.example.Paint/current/active/files/bin/paint-bin");
        write_text(flatpak / "exports/share/applications/org.example.Base.desktop",
                   "[Desktop Entry]\nType=Application\nName=Base\nExec=flatpak run org.example.Base\n"
                   "X-Flatpak=org.example.Base\n");
        // [Runtime] metadata marks the package as a framework, so Base is read as a package but
        // not listed as an app.
        write_text(flatpak / "app/org.example.Base/current/active/metadata", "[Runtime]\nname=org.example.Base\n");
        write_text(flatpak / "exports/share/icons/hicolor/index.theme",
                   "[Icon Theme]\nName=Hicolor\nDirectories=64x64/apps\n\n[64x64/apps]\nSize=64\n");
        write_png(flatpak / "exports/share/icons/hicolor/64x64/apps/org.example.Paint.png", 64, 90);

        // Snap.
        write_text(dir / "snapd/notes_notes.desktop",
                   "[Desktop Entry]\nType=Application\nName=Notes\nExec=env BAMF=x /snap/bin/notes %U\n"
                   "X-SnapInstanceName=notes\nIcon=/snaproot/icon.png\n");
        write_text(dir / "snaproot/notes/current/meta/snap.yaml",
                   "name: notes\nversion: '1'\napps:\n  notes:\n    command: $SNAP/bin/notes-launcher --x\n"
                   "    plugs: [home]\n  helper:\n    command: bin/helper\nparts: {}\n");
        write_program(dir / "snaproot/notes/current/bin/notes-launcher");

        // Icon themes: hicolor plus a user theme that inherits it.
        auto icons = sys / "icons";
        // The 32x32@2 folder has Scale=2 and holds a 64-pixel editor, which a size-32 lookup
        // passes over for the 24-pixel one.
        write_text(icons / "hicolor/index.theme",
                   "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,24x24/apps,48x48/apps,48x48/mimetypes,"
                   "64x64/apps,scalable/apps,32x32@2/apps\n\n[64x64/apps]\nSize=64\n\n"
                   "[16x16/apps]\nSize=16\nType=Fixed\n\n[24x24/apps]\nSize=24\n\n[48x48/apps]\nSize=48\n\n"
                   "[48x48/mimetypes]\nSize=48\n\n[scalable/apps]\nSize=128\nType=Scalable\nMinSize=64\n"
                   "MaxSize=256\n\n[32x32@2/apps]\nSize=32\nScale=2\n");
        write_png(icons / "hicolor/16x16/apps/editor.png", 16, 1);
        write_png(icons / "hicolor/24x24/apps/editor.png", 24, 2);
        write_png(icons / "hicolor/48x48/apps/editor.png", 48, 3);
        write_png(icons / "hicolor/32x32@2/apps/editor.png", 64, 4);
        write_png(icons / "hicolor/24x24/apps/tiny.png", 24, 5);
        write_png(icons / "hicolor/48x48/mimetypes/application-x-executable.png", 48, 6);
        write_text(icons / "hicolor/scalable/apps/drawn.svg",
                   "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
                   "<rect width='64' height='64' fill='#ff0000'/></svg>");
        // Mine has only a 32-pixel tiny, so the other names come from hicolor through Inherits.
        write_text(icons / "Mine/index.theme",
                   "[Icon Theme]\nName=Mine\nInherits=hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\n");
        write_png(icons / "Mine/32x32/apps/tiny.png", 32, 7);
        // Found by bare name or with its extension when no theme has it.
        write_png(sys / "pixmaps/old.png", 20, 8);
    }

    // User files come after system ones here, and the later root wins for an id, as over.desktop
    // shows.
    std::vector<fs::path> roots() const { return {sys / "applications", user / "applications"}; }

    PackageFolders package_folders() const
    {
        PackageFolders folders;
        folders.flatpak = {dir / "flatpak", dir / "no-user-flatpak"};
        folders.snap_desktop = dir / "snapd";
        folders.snap_root = dir / "snaproot";
        return folders;
    }

    IconTheme theme(const std::string& name) const
    {
        // Theme folders to search, then pixmaps as the fallback folder.
        return IconTheme({user / "icons", sys / "icons", dir / "flatpak/exports/share/icons"}, {sys / "pixmaps"}, name);
    }
};

// The merged list is sorted by name; the package source contributes Paint and Notes.
TEST_F(XdgFixture, InstalledAppsFromDesktopEntriesAndPackages)
{
    DesktopShortcutResolver resolver(roots(), bin.string());
    NoUninstallEntries uninstall;
    LinuxPackageSource packages(package_folders());
    InstalledSources sources;
    sources.shortcut_roots = roots();
    sources.shortcuts = &resolver;
    sources.uninstall = &uninstall;
    sources.packages = &packages;
    auto list = collect_installed_apps(sources);
    auto files = (dir / "flatpak/app/org.example.Paint/current/active/files").string();
    std::vector<AppEntry> expected = {
        {"Editor", "editor.exe", (bin / "editor").string()},
        {"Notes", "notes-launcher.exe", (dir / "snaproot/notes/current/bin/notes-launcher").string()},
        {"Paint", "paint-bin.exe", files + "/bin/paint-bin"},
        {"User Sub", "sub.exe", (bin / "sub").string()},
        {"Vim", "vim.basic.exe", (bin / "vim.basic").string()},
    };
    EXPECT_EQ(list, expected);
}

TEST_F(XdgFixture, PackagesFromFlatpakMetadataAndSnapYaml)
{
    LinuxPackageSource source(package_folders());
    auto packages = source.packages();
    ASSERT_EQ(packages.size(), 3u);
    std::map<std::string, const Package*> by_name;
    for (const auto& package : packages)
        by_name[package.full_name] = &package;
    ASSERT_TRUE(by_name.contains("org.example.Base"));
    EXPECT_TRUE(by_name["org.example.Base"]->manifest.framework);
    const Package& paint = *by_name.at("org.example.Paint");
    EXPECT_FALSE(paint.manifest.framework);
    EXPECT_EQ(paint.display_name, "Paint");
    EXPECT_EQ(paint.manifest.identity_name, "org.example.Paint");
    ASSERT_EQ(paint.manifest.applications.size(), 1u);
    EXPECT_EQ(paint.manifest.applications[0].executable, "bin/paint-bin");
    const Package& notes = *by_name.at("notes");
    EXPECT_EQ(notes.root_folder, (dir / "snaproot/notes/current").string());
    ASSERT_EQ(notes.manifest.applications.size(), 1u);
    // Only the notes app becomes an application, though snap.yaml also lists helper.
    EXPECT_EQ(notes.manifest.applications[0].executable, "bin/notes-launcher");
}

// Only the apps block is read: quotes around names and values go, keys other than command are
// skipped, an app without command is left out, and the command under parts is not taken.
TEST(SnapAppCommands, ReadsEachAppsCommand)
{
    auto commands = snap_app_commands(
        "name: x\napps:\n  one:\n    command: bin/one\n    daemon: simple\n  'two':\n    plugs: [a]\n"
        "    command: \"bin/two --flag\"\n  three:\n    plugs: [b]\nparts:\n  one:\n    command: wrong\n");
    EXPECT_EQ(commands, (std::map<std::string, std::string>{{"one", "bin/one"}, {"two", "bin/two --flag"}}));
}

TEST_F(XdgFixture, IconThemeLookup)
{
    IconTheme mine = theme("Mine");
    auto icons = sys / "icons";
    struct Case {
        std::string name;
        std::optional<fs::path> file;
    };
    const Case cases[] = {
        {"editor", icons / "hicolor/24x24/apps/editor.png"}, // closest: 24 (8 away) before 48 (16) and 16 (16)
        {"tiny", icons / "Mine/32x32/apps/tiny.png"},        // the theme before the one it inherits
        {"drawn", icons / "hicolor/scalable/apps/drawn.svg"},
        {"old", sys / "pixmaps/old.png"},
        {"old.png", sys / "pixmaps/old.png"},
        {"org.example.Paint", dir / "flatpak/exports/share/icons/hicolor/64x64/apps/org.example.Paint.png"},
        {(icons / "hicolor/16x16/apps/editor.png").string(), icons / "hicolor/16x16/apps/editor.png"},
        {"/nowhere/icon.png", std::nullopt},
        {"unknown", std::nullopt},
        {"", std::nullopt},
    };
    // An absolute path is taken when the file exists; an empty, unknown or missing name gives
    // nothing.
    for (const auto& c : cases)
        EXPECT_EQ(mine.find(c.name, 32), c.file) << c.name;
    // At size 16 the exact 16x16 Fixed folder wins.
    EXPECT_EQ(mine.find("editor", 16), icons / "hicolor/16x16/apps/editor.png");
    // An unknown theme name falls back to hicolor, so tiny comes from 24x24 rather than Mine's
    // 32x32.
    EXPECT_EQ(theme("NoSuchTheme").find("tiny", 32), icons / "hicolor/24x24/apps/tiny.png");
}

TEST_F(XdgFixture, IconSourceByProgramPathThenImageNameThenGeneric)
{
    DesktopShortcutResolver resolver(roots(), bin.string());
    std::vector<DesktopIconSource::Launcher> launchers = {
        {(bin / "editor").string(), "editor"}, {"/opt/draw/drawer", "drawn"}, {(bin / "sub").string(), "no-such-icon"}};
    DesktopIconSource source(launchers, theme("Mine"));
    auto icons = sys / "icons";
    EXPECT_EQ(source.icon_file((bin / "editor").string()), icons / "hicolor/24x24/apps/editor.png");
    // No launcher has this path, but its file name matches /opt/draw/drawer without regard to
    // case, so drawer's icon is used.
    EXPECT_EQ(source.icon_file("/elsewhere/Drawer"), icons / "hicolor/scalable/apps/drawn.svg");
    auto generic = icons / "hicolor/48x48/mimetypes/application-x-executable.png";
    // A launcher whose icon isn't found, and a program with no launcher at all, both get the
    // generic executable icon.
    EXPECT_EQ(source.icon_file((bin / "sub").string()), generic);
    EXPECT_EQ(source.icon_file((bin / "remover").string()), generic);

    auto png = source.load((bin / "editor").string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 24);
    EXPECT_EQ(png->height, 24);
    // Blue, green, red, alpha.
    EXPECT_EQ((Pixels{png->color[0], png->color[1], png->color[2], png->color[3]}), (Pixels{30, 20, 2, 255}));

    // An SVG is drawn at the requested 32 pixels; its red fill reads as 0, 0, 255, 255 in
    // blue-first order.
    auto svg = load_icon_file(icons / "hicolor/scalable/apps/drawn.svg", 32);
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->width, 32);
    EXPECT_EQ(svg->height, 32);
    EXPECT_EQ((Pixels{svg->color[0], svg->color[1], svg->color[2], svg->color[3]}), (Pixels{0, 0, 255, 255}));
    EXPECT_FALSE(load_icon_file(sys / "applications/editor.desktop", 32));
}

TEST_F(XdgFixture, CommandsAnswerFromTheEnvironmentsFolders)
{
    EnvGuard home("HOME", (dir / "home").string());
    // Unset, so the user data folder falls back to HOME/.local/share, the fixture's user folder.
    EnvGuard data_home("XDG_DATA_HOME", std::nullopt);
    EnvGuard data_dirs("XDG_DATA_DIRS", sys.string());
    EnvGuard config("XDG_CONFIG_HOME", (dir / "config").string());
    EnvGuard path("PATH", bin.string());
    // The icon theme name is read from this GTK 3 settings file under XDG_CONFIG_HOME.
    write_text(dir / "config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Mine\n");

    OrderedJson installed = list_installed_apps_json();
    ASSERT_TRUE(installed.is_array());
    std::vector<std::string> names;
    for (const auto& entry : installed)
        names.push_back(entry.at("name"));
    // The machine's own Flatpak and Snap folders may add more.
    for (auto name : {"Editor", "User Sub", "Vim"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    std::string editor = (bin / "editor").string();
    std::string other = (bin / "remover").string();
    // Keys are the given paths; the missing file and the path with a trailing tab get no key,
    // leaving two.
    OrderedJson icons = get_app_icons_json({editor, other, (bin / "missing").string(), editor + "\t"});
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_TRUE(icons.at(editor).get<std::string>().starts_with("iVBORw0KGgo"));
    EXPECT_NE(icons.at(editor), icons.at(other)); // the program's own icon, not the generic one
    EXPECT_EQ(get_app_icons_json({}), OrderedJson::object());
}

} // namespace
} // namespace vx
