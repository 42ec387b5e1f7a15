/*
 * Finds Flatpak apps and snaps through the desktop entries their installations export, groups
 * those entries by package id, and turns each group whose metadata (Flatpak's "metadata" or the
 * snap's snap.yaml) can be read into a Package with one manifest app per entry. all_packages lists
 * every Flatpak installation in order and then the snaps. packages() keeps only the Package, while
 * launchers() pairs each visible app's executable, joined to the package's root folder, with the
 * Icon value of its entry. The icons vector is filled in step with manifest.applications, so index
 * i of one matches index i of the other. Every call lists the folders again.
 */
#include "pickers/linux/packaged_apps.h"

#include <algorithm>
#include <system_error>

#include "pickers/linux/desktop_entry.h"
#include "platform/file_io.h"
#include "platform/linux/user_folders.h"

namespace vx {

namespace {

struct Exported {
    std::filesystem::path file;
    DesktopEntry entry;
};

// A package with the Icon value of each application's entry.
struct FoundPackage {
    Package package;
    std::vector<std::string> icons;
};

// The exported entries of a folder in listing order, grouped by package id
// in the order of first appearance.
using Groups = std::vector<std::pair<std::string, std::vector<Exported>>>;

void add_to_group(Groups& groups, const std::string& id, Exported exported)
{
    // A linear scan by id keeps the groups in order of first appearance, which a sorted map would
    // not.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == id; });
    if (it == groups.end()) {
        groups.emplace_back(id, std::vector<Exported>{});
        // find_if gave end(), so the iterator is pointed at the group just appended.
        it = groups.end() - 1;
    }
    it->second.push_back(std::move(exported));
}

std::vector<Exported> exported_entries(const std::filesystem::path& folder)
{
    std::vector<Exported> list;
    std::error_code error;
    // A missing or unreadable folder gives an empty list rather than an error.
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return list;
    // An error while stepping ends the listing and keeps the entries read so far. Files that
    // read_desktop_entry rejects are skipped.
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (it->path().extension() != ".desktop")
            continue;
        if (auto entry = read_desktop_entry(it->path()))
            list.push_back(Exported{it->path(), std::move(*entry)});
    }
    return list;
}

ManifestApp app_of(const Exported& exported, const std::string& executable)
{
    const DesktopEntry& entry = exported.entry;
    // An entry is visible only when its Type is "Application" and neither no_display nor hidden is
    // set.
    bool hidden = entry.type != "Application" || entry.no_display || entry.hidden;
    return ManifestApp{executable, entry.name, hidden};
}

// The package's display name: that of the entry named after the package,
// else of its first entry.
std::string package_name(const std::string& id, const std::vector<Exported>& entries)
{
    for (const auto& exported : entries) {
        if (exported.file.stem() == id)
            return exported.entry.name;
    }
    // No entry is named after the package, so the first entry's name is used. An empty list gives
    // an empty name.
    return entries.empty() ? std::string() : entries.front().entry.name;
}

// A command inside a package: relative to its files folder.
std::string relative_command(std::string command, std::string_view prefix)
{
    // Examples with prefix "/app/": "/app/bin/tool" gives "bin/tool", a bare "tool" gives
    // "bin/tool", and "/usr/bin/tool" is kept as it is.
    if (command.starts_with(prefix))
        return command.substr(prefix.size());
    if (command.find('/') == std::string::npos)
        return "bin/" + command;
    return command;
}

std::string flatpak_command(const DesktopEntry& entry, const std::string& metadata_command)
{
    // A "--command=" argument on the Exec line wins over the metadata's command; substr(10) drops
    // the ten characters of "--command=". When Exec can't be split, the metadata command is used.
    if (auto args = split_exec(entry.exec)) {
        for (const auto& arg : *args) {
            if (arg.starts_with("--command="))
                return arg.substr(10);
        }
    }
    return metadata_command;
}

std::vector<FoundPackage> flatpak_packages(const std::filesystem::path& installation)
{
    Groups groups;
    for (auto& exported : exported_entries(installation / "exports" / "share" / "applications")) {
        // The id is the entry's flatpak value when set, else the file name without ".desktop",
        // e.g. "org.example.App.desktop" gives "org.example.App".
        std::string id = exported.entry.flatpak.empty() ? exported.file.stem().string() : exported.entry.flatpak;
        add_to_group(groups, id, std::move(exported));
    }
    std::vector<FoundPackage> list;
    for (const auto& [id, entries] : groups) {
        // The active deployment lives at <installation>/app/<id>/current/active; a package whose
        // metadata file can't be read is left out.
        std::filesystem::path active = installation / "app" / id / "current" / "active";
        auto metadata = read_whole_file(active / "metadata");
        if (!metadata)
            continue;
        FoundPackage found;
        Package& package = found.package;
        package.full_name = id;
        package.root_folder = (active / "files").string();
        package.display_name = package_name(id, entries);
        package.manifest.identity_name = id;
        auto application = key_file_group(*metadata, "Application");
        // A runtime has no [Application] group: it is a framework.
        package.manifest.framework = !application;
        // A missing [Application] group or command key gives an empty command.
        std::string command = application && application->contains("command") ? application->at("command") : "";
        for (const auto& exported : entries) {
            std::string executable = flatpak_command(exported.entry, command);
            package.manifest.applications.push_back(
                app_of(exported, executable.empty() ? "" : relative_command(executable, "/app/")));
            found.icons.push_back(exported.entry.icon);
        }
        list.push_back(std::move(found));
    }
    return list;
}

std::vector<FoundPackage> snap_packages(const PackageFolders& folders)
{
    Groups groups;
    for (auto& exported : exported_entries(folders.snap_desktop)) {
        std::string stem = exported.file.stem().string();
        // Without a snap_instance value the id is the stem up to the first '_', e.g.
        // "firefox_firefox.desktop" gives "firefox"; a stem without '_' is kept whole, since
        // substr up to npos takes all of it.
        std::string id
            = exported.entry.snap_instance.empty() ? stem.substr(0, stem.find('_')) : exported.entry.snap_instance;
        add_to_group(groups, id, std::move(exported));
    }
    std::vector<FoundPackage> list;
    for (const auto& [id, entries] : groups) {
        // A snap lives at <snap_root>/<id>/current; one without a readable meta/snap.yaml is left
        // out.
        std::filesystem::path root = folders.snap_root / id / "current";
        auto yaml = read_whole_file(root / "meta" / "snap.yaml");
        if (!yaml)
            continue;
        auto commands = snap_app_commands(*yaml);
        FoundPackage found;
        Package& package = found.package;
        package.full_name = id;
        package.root_folder = root.string();
        package.display_name = package_name(id, entries);
        package.manifest.identity_name = id;
        for (const auto& exported : entries) {
            // "<snap>_<app>.desktop" names the app; an app named like the
            // snap may be exported as "<snap>_<snap>.desktop".
            std::string stem = exported.file.stem().string();
            std::size_t cut = stem.find('_');
            std::string app = cut == std::string::npos ? stem : stem.substr(cut + 1);
            std::string command;
            if (auto it = commands.find(app); it != commands.end()) {
                // Only the first word of the command is kept, e.g. "bin/app --flag" gives
                // "bin/app". An app missing from snap.yaml gets an empty command.
                auto args = split_exec(it->second);
                if (args && !args->empty())
                    command = (*args)[0];
            }
            // Strips "$SNAP/" or "${SNAP}/" so the command is relative to the snap's root, e.g.
            // "$SNAP/usr/bin/app" gives "usr/bin/app".
            for (std::string_view prefix : {"$SNAP/", "${SNAP}/"}) {
                if (command.starts_with(prefix))
                    command = command.substr(prefix.size());
            }
            package.manifest.applications.push_back(app_of(exported, command));
            found.icons.push_back(exported.entry.icon);
        }
        list.push_back(std::move(found));
    }
    return list;
}

std::size_t indent_of(std::string_view line)
{
    std::size_t n = 0;
    // Only spaces count; a tab ends the indentation.
    while (n < line.size() && line[n] == ' ')
        ++n;
    return n;
}

std::string unquote(std::string_view value)
{
    // Trailing spaces and '\r' from CRLF files are trimmed, then one matching pair of quotes is
    // removed, e.g. "'web' " gives "web".
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r'))
        value.remove_suffix(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

} // namespace

// A line-by-line scan rather than a YAML parser. For "apps:", "  web:", "    command: bin/web",
// the first line opens the apps block, "web" at indent 2 sets app_indent to 2, and the deeper
// command line stores "bin/web" for "web".
std::map<std::string, std::string> snap_app_commands(std::string_view yaml)
{
    std::map<std::string, std::string> commands;
    bool in_apps = false;
    std::size_t app_indent = 0;
    std::string app;
    while (!yaml.empty()) {
        std::size_t end = yaml.find('\n');
        std::string_view line = yaml.substr(0, end);
        // A last line without '\n' has end == npos; substr takes the whole rest and it is all
        // removed, which ends the loop.
        yaml.remove_prefix(end == std::string_view::npos ? yaml.size() : end + 1);
        std::size_t indent = indent_of(line);
        std::string_view content = line.substr(indent);
        // Blank and comment lines are skipped before the indent check, so they don't close the
        // apps block.
        if (content.empty() || content.front() == '#')
            continue;
        if (indent == 0) {
            // Any top-level key starts a new block; only "apps:" opens the one read here, and the
            // current app is forgotten either way.
            in_apps = content.starts_with("apps:");
            app_indent = 0;
            app.clear();
            continue;
        }
        if (!in_apps)
            continue;
        std::size_t colon = content.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string key = unquote(content.substr(0, colon));
        // The first key in the block fixes the app indent; any key at that depth or shallower
        // names the next app.
        if (app_indent == 0 || indent <= app_indent) {
            app_indent = indent;
            app = key;
        } else if (key == "command" && !app.empty()) {
            std::string_view value = content.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            // try_emplace keeps the first command found for an app.
            commands.try_emplace(app, unquote(value));
        }
    }
    return commands;
}

PackageFolders PackageFolders::system()
{
    // The system-wide Flatpak installation, plus <XDG data home>/flatpak when that folder is
    // known.
    PackageFolders folders;
    folders.flatpak.push_back("/var/lib/flatpak");
    std::filesystem::path home = xdg_data_home();
    if (!home.empty())
        folders.flatpak.push_back(home / "flatpak");
    folders.snap_desktop = "/var/lib/snapd/desktop/applications";
    folders.snap_root = "/snap";
    return folders;
}

namespace {

std::vector<FoundPackage> all_packages(const PackageFolders& folders)
{
    std::vector<FoundPackage> list;
    for (const auto& installation : folders.flatpak) {
        auto more = flatpak_packages(installation);
        // Packages keep the order Flatpak installations first, in folders.flatpak order, then
        // snaps.
        std::move(more.begin(), more.end(), std::back_inserter(list));
    }
    auto snaps = snap_packages(folders);
    std::move(snaps.begin(), snaps.end(), std::back_inserter(list));
    return list;
}

} // namespace

std::vector<Package> LinuxPackageSource::packages()
{
    std::vector<Package> list;
    for (auto& found : all_packages(folders_))
        list.push_back(std::move(found.package));
    return list;
}

std::vector<PackagedLauncher> LinuxPackageSource::launchers()
{
    std::vector<PackagedLauncher> list;
    for (const auto& found : all_packages(folders_)) {
        const auto& apps = found.package.manifest.applications;
        for (std::size_t i = 0; i < apps.size(); ++i) {
            // Apps without a command and hidden entries have no launcher.
            if (apps[i].executable.empty() || apps[i].hidden)
                continue;
            std::filesystem::path path = std::filesystem::path(found.package.root_folder) / apps[i].executable;
            // found.icons[i] belongs to apps[i], since both were pushed together for each entry.
            list.push_back(PackagedLauncher{path.string(), found.icons[i]});
        }
    }
    return list;
}

} // namespace vx
