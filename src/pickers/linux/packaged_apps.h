#pragma once
// Packaged apps on Linux: Flatpak apps and snaps, found through the desktop
// entries they export, with their metadata as the package manifest.

#include <filesystem>
#include <string>
#include <vector>

#include "pickers/linux/desktop_shortcuts.h"
#include "pickers/store_apps.h"

namespace vx {

struct PackageFolders {
    // Flatpak installations, e.g. /var/lib/flatpak and ~/.local/share/flatpak.
    std::vector<std::filesystem::path> flatpak;
    // Where snapd exports the snaps' desktop entries.
    std::filesystem::path snap_desktop;
    // Where snaps are mounted (/snap).
    std::filesystem::path snap_root;

    // The machine's folders.
    static PackageFolders system();
};

// A package with the icon named by each of its exported entries, so the
// icon source can find an icon for the package's executables.
struct PackagedLauncher {
    std::string executable_path;
    std::string icon;
};

class LinuxPackageSource final : public PackageSource {
public:
    explicit LinuxPackageSource(PackageFolders folders) : folders_(std::move(folders)) { }
    std::vector<Package> packages() override;
    char separator() const override { return '/'; }

    // The executables of the packages with the icon of their entry.
    std::vector<PackagedLauncher> launchers();

private:
    PackageFolders folders_;
};

// The command of each app of a snap.yaml ("apps: <app>: command: ...").
std::map<std::string, std::string> snap_app_commands(std::string_view yaml);

} // namespace vx
