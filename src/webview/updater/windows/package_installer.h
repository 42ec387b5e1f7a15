#pragma once
// The installer of this program on Windows: what install.h's functions need.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::updater {

// The staged installer's name: the name it is published under.
inline constexpr std::string_view kPackageFilePrefix = "Vornelix_";
inline constexpr std::string_view kPackageFileSuffix = "_x64-setup.exe";

struct PackageInstaller {
    // This process's program file; it must be the installed copy's.
    std::filesystem::path running_executable;
    // The key under HKEY_CURRENT_USER whose "InstallLocation" names the
    // installed copy's folder; the installer writes it.
    std::wstring uninstall_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.sarn.quintarello";
    // The installer's arguments: passive, progress only.
    std::vector<std::string> installer_args = {"/P"};
    // Where the private folder for the installer is made, and where the
    // folders of earlier updates are looked for; empty: the system's
    // temporary folder.
    std::filesystem::path temp_dir;
};

} // namespace vx::updater
