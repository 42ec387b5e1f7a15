/*
 * Builds the installed-apps and app-icons JSON answers from the Windows sources. The
 * installed-apps list puts the shortcut resolver, uninstall keys, package repository and indirect
 * strings into InstalledSources by address, so they must outlive collect_installed_apps. The icons
 * answer hands a shell icon source and a sleeping pause to extract_app_icons.
 */
#include "pickers/pickers.h"

#include <thread>

#include "pickers/installed_apps.h"
#include "pickers/windows/package_repository.h"
#include "pickers/windows/shell_icons.h"
#include "pickers/windows/shell_links.h"
#include "pickers/windows/uninstall_keys.h"

namespace vx {

OrderedJson list_installed_apps_json()
{
    try {
        ShellLinkResolver shortcuts;
        UninstallKeys uninstall = UninstallKeys::machine();
        PackageRepository packages = PackageRepository::for_current_user();
        ShellIndirectStrings strings;
        InstalledSources sources;
        sources.shortcut_roots = start_menu_program_folders();
        sources.shortcuts = &shortcuts;
        sources.uninstall = &uninstall;
        sources.packages = &packages;
        sources.strings = &strings;
        return to_json(collect_installed_apps(sources));
    } catch (...) {
        // Any exception gives an empty array here, and an empty object for icons, so the caller
        // still gets JSON of the expected shape.
        return OrderedJson::array();
    }
}

OrderedJson get_app_icons_json(const std::vector<std::string>& paths)
{
    try {
        ShellIconSource source;
        auto pause = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
        return to_json(extract_app_icons(paths, source, pause));
    } catch (...) {
        return OrderedJson::object();
    }
}

} // namespace vx
