#pragma once
// Installing a verified package: only a program that runs from the
// installed package updates itself; the package's bytes go to a private
// temporary file (platform/private_files.h), the system's package tool installs that
// file with administrator rights, and the program then starts its new
// version in its own place.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::updater {

inline constexpr std::string_view kPackageName = "vornelix";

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

// The installer of this program: the running program file, the system's
// temporary folder, the package tool elevated.
PackageInstaller system_package_installer();

// Refuses, with the reason, when the program does not run from the
// installed package.
std::expected<void, std::string> check_runs_from_package(const PackageInstaller& installer);

// The version that the package file declares itself (its "Version" field).
std::expected<std::string, std::string> package_version(const std::filesystem::path& package);

// Runs the package tool on `package` and waits for it.
std::expected<void, std::string> install_package(const PackageInstaller& installer,
                                                 const std::filesystem::path& package);

// Replaces this process with the installed program; returns only on failure.
std::expected<void, std::string> start_installed_program(const PackageInstaller& installer);

} // namespace vx::updater
