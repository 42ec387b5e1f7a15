#pragma once
// The installer of this program on Linux: what install.h's functions need.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/elevation.h"

namespace vx::updater {

// The staged package's name, as the package tool expects it.
inline constexpr std::string_view kPackageFilePrefix = "vornelix_";
inline constexpr std::string_view kPackageFileSuffix = "_amd64.deb";

struct PackageInstaller {
    // This process's program file; it must be the package's program.
    std::filesystem::path running_executable;
    std::filesystem::path installed_executable = "/usr/bin/vornelix";
    // The package database, which must list the program as installed.
    std::filesystem::path package_database = "/var/lib/dpkg";
    // Runs the installed program's install step with administrator rights
    // and gives its exit code (run_elevated's outcomes).
    std::function<std::expected<int, std::string>(const std::filesystem::path& program,
                                                  const std::vector<std::string>& args)>
        elevate = run_elevated;
    // Where the private folder for the package file is made.
    std::filesystem::path temp_dir;
};

} // namespace vx::updater
