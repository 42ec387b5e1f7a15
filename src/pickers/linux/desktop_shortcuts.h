#pragma once
// The shortcut source on Linux: desktop entries of the application folders.

#include <filesystem>
#include <string>
#include <vector>

#include "pickers/installed_apps.h"

namespace vx {

// A launcher that the menus show, with the program it starts.
struct DesktopApp {
    std::string file;   // the desktop entry's path
    std::string name;   // its Name
    std::string target; // the started program, found on the search path, links resolved
    std::string icon;   // its Icon value (a name or a path), maybe empty
};

class DesktopShortcutResolver final : public ShortcutResolver {
public:
    // `roots` in walk order: the system's folders, the user's last. For one
    // desktop file id, the user's file wins, then the earlier system folder.
    DesktopShortcutResolver(std::vector<std::filesystem::path> roots, std::string search_path);

    std::string_view extension() const override { return "desktop"; }
    std::vector<ResolvedShortcut> resolve(const std::vector<std::string>& shortcuts) override;

    // The launchers among `shortcuts` that the menus show: the winner of
    // each desktop file id, of type Application, neither NoDisplay nor
    // Hidden, whose TryExec is installed and whose Exec program is found.
    std::vector<DesktopApp> apps(const std::vector<std::string>& shortcuts) const;

private:
    std::vector<std::filesystem::path> roots_;
    std::string search_path_;
};

// A desktop entry as a launcher (the checks of `apps`, without the ids).
std::optional<DesktopApp> launcher_of(const std::filesystem::path& file, std::string_view search_path);

// $PATH, or the usual folders when it is unset.
std::string program_search_path();

} // namespace vx
