/*
 * Linux versions of the three picker listings, each returning JSON and turning any exception into
 * an empty array or object. Running apps come from the process table, with this process's id and
 * an is_system_program filter over the commands on the search path. Installed apps come from the
 * desktop shortcuts of the XDG application folders plus Flatpak and snap packages, with no
 * uninstall entries. Icons come from a DesktopIconSource built from machine_launchers over the
 * system icon theme.
 */
#include "pickers/pickers.h"

#include <thread>

#include <unistd.h>

#include "pickers/installed_apps.h"
#include "pickers/linux/desktop_entry.h"
#include "pickers/linux/desktop_shortcuts.h"
#include "pickers/linux/icon_theme.h"
#include "pickers/linux/packaged_apps.h"
#include "pickers/linux/system_programs.h"
#include "pickers/running_apps.h"
#include "platform/process_table.h"

namespace vx {

namespace {

std::vector<DesktopIconSource::Launcher> machine_launchers()
{
    // Shortcut targets with their icons come first, then each packaged executable with the Icon of
    // its exported entry.
    std::vector<DesktopIconSource::Launcher> launchers;
    auto roots = xdg_application_folders();
    DesktopShortcutResolver resolver(roots, program_search_path());
    std::vector<std::string> shortcuts;
    for (const auto& root : roots)
        collect_shortcuts(root, shortcuts, 0, resolver.extension());
    for (auto& app : resolver.apps(shortcuts))
        launchers.push_back({std::move(app.target), std::move(app.icon)});
    LinuxPackageSource packages(PackageFolders::system());
    for (auto& launcher : packages.launchers())
        launchers.push_back({std::move(launcher.executable_path), std::move(launcher.icon)});
    return launchers;
}

} // namespace

OrderedJson list_running_apps_json()
{
    try {
        auto table = make_process_table();
        // The command index is built from the search path on each call.
        CommandIndex commands = CommandIndex::from_path(program_search_path());
        return to_json(collect_running_apps(table->refresh(WithParents::no), static_cast<std::uint32_t>(::getpid()),
                                            [&](std::string_view path) { return is_system_program(path, commands); }));
    } catch (...) {
        return OrderedJson::array();
    }
}

OrderedJson list_installed_apps_json()
{
    try {
        DesktopShortcutResolver shortcuts(xdg_application_folders(), program_search_path());
        NoUninstallEntries uninstall;
        LinuxPackageSource packages(PackageFolders::system());
        InstalledSources sources;
        sources.shortcut_roots = xdg_application_folders();
        sources.shortcuts = &shortcuts;
        sources.uninstall = &uninstall;
        sources.packages = &packages;
        return to_json(collect_installed_apps(sources));
    } catch (...) {
        return OrderedJson::array();
    }
}

OrderedJson get_app_icons_json(const std::vector<std::string>& paths)
{
    try {
        // An empty request returns before building the icon source, which lists every launcher and
        // loads the icon theme.
        if (paths.empty())
            return OrderedJson::object();
        DesktopIconSource source(machine_launchers(), IconTheme::system());
        // extract_app_icons is given a pause that sleeps the calling thread for the duration it
        // asks for.
        auto pause = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
        return to_json(extract_app_icons(paths, source, pause));
    } catch (...) {
        return OrderedJson::object();
    }
}

} // namespace vx
