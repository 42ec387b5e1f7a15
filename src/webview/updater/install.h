#pragma once
// Installing a verified package: only a program that runs from its
// installed copy updates itself; the package's bytes go to a private
// temporary file (platform/private_files.h), whose own version must be the
// feed's, and the system's way of installing takes it from there.
//   Linux: apt-get installs the .deb with administrator rights and is
//     waited for; the program then starts its new version in its own place.
//   Windows: the installer is started from the file in its passive mode
//     ("/P") and not waited for; it closes this program, installs, and
//     starts the new version itself.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::updater {

#if defined(_WIN32)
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
    // Where the private folder for the installer is made; empty: the
    // system's temporary folder.
    std::filesystem::path temp_dir;
};
#else
// The staged package's name, as the package tool expects it.
inline constexpr std::string_view kPackageFilePrefix = "vornelix_";
inline constexpr std::string_view kPackageFileSuffix = "_amd64.deb";

struct PackageInstaller {
    // This process's program file; it must be the package's program.
    std::filesystem::path running_executable;
    std::filesystem::path installed_executable = "/usr/bin/vornelix";
    // The package database, which must list the program as installed.
    std::filesystem::path package_database = "/var/lib/dpkg";
    // The package tool and its arguments before the package file's path.
    std::filesystem::path tool = "/usr/bin/apt-get";
    std::vector<std::string> tool_args = {"install", "-y", "--no-remove"};
    bool elevate = true;
    // Where the private folder for the package file is made.
    std::filesystem::path temp_dir;
};
#endif

// The installer of this program: the running program file, the system's
// temporary folder, the system's way of installing.
PackageInstaller system_package_installer();

// Refuses, with the reason, when the program does not run from its
// installed copy.
std::expected<void, std::string> check_runs_from_package(const PackageInstaller& installer);

// The version that the package file declares itself: a .deb's "Version"
// field, an installer's "ProductVersion" in its version resource.
std::expected<std::string, std::string> package_version(const std::filesystem::path& package);

// What became of the staged file once install_package succeeded.
enum class StagedFile {
    done_with, // installed: the file may go
    in_use,    // the installer runs from it: it must stay
};

// Installs `package`: runs the package tool and waits for it (Linux), or
// starts the installer detached, inheriting no handle of ours (Windows).
std::expected<StagedFile, std::string> install_package(const PackageInstaller& installer,
                                                       const std::filesystem::path& package);

// After a successful install: replaces this process with the installed
// program and returns only on failure (Linux); nothing on Windows, where the
// installer closes this program and starts the new version.
std::expected<void, std::string> start_installed_program(const PackageInstaller& installer);

} // namespace vx::updater
