#pragma once
// Installing a verified package: only a program that runs from its
// installed copy updates itself; the package's bytes go to a private
// temporary file (platform/private_files.h), whose own version must be the
// feed's, and the system's way of installing takes it from there.
//   Linux: the installed program's elevated step (elevated_install.h)
//     copies the file where only the administrator can write, checks the
//     copy against the verified bytes' hash and version, and has apt-get
//     install it; it is waited for, and the program then starts its new
//     version in its own place.
//   Windows: the installer is started from the file in its passive mode
//     ("/P") and not waited for; it closes this program, installs, and
//     starts the new version itself.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// PackageInstaller, this system's: from webview/updater/linux/ or windows/,
// whichever the build put on the include path.
#include "package_installer.h"

namespace vx::updater {

// The largest package the updater takes.
inline constexpr std::size_t kMaxPackageBytes = std::size_t(512) << 20;

// The staged package's file name for a release of `version`; characters
// that don't belong in a file name become "_".
std::string package_file_name(std::string_view version);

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

// A verified package, written where the installer takes it.
struct StagedPackage {
    std::filesystem::path file;
    std::string version;    // the feed's, which the file declares
    std::string_view bytes; // the verified bytes the file was written from
};

// Installs the staged package: runs the elevated install step and waits for
// it (Linux), or starts the installer detached, inheriting no handle of
// ours (Windows).
std::expected<StagedFile, std::string> install_package(const PackageInstaller& installer, const StagedPackage& package);

// Removes what earlier updates left in the installer's temporary folder
// (Windows: the system's when none is set): each private folder that holds
// nothing but one staged installer. A folder whose installer still runs
// can't be removed yet and stays for a later start; anything else is left
// alone. Nothing on Linux, where the install step removes its own files.
void remove_leftover_packages(const PackageInstaller& installer);

// After a successful install: replaces this process with the installed
// program and returns only on failure (Linux); nothing on Windows, where the
// installer closes this program and starts the new version.
std::expected<void, std::string> start_installed_program(const PackageInstaller& installer);

} // namespace vx::updater
