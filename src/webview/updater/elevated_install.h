#pragma once
// The administrator's half of a Linux update. The installed program,
// started through pkexec as
//     vornelix --install-package FILE SHA256 VERSION
// installs FILE only when its bytes are the ones the user's copy verified
// (SHA256, lower-case hex) and the package declares VERSION. FILE stays the
// user's to change while the approval dialog is open, so it is read once,
// into a folder only the administrator can write, and the hash, the version
// and the package tool all take that copy. Anyone allowed to run pkexec
// reaches this mode: every argument is checked before anything is read.
// Windows has no such step: its installer takes the update from the user's
// own folder, so there the mode refuses every request.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "webview/updater/install.h"

namespace vx::updater {

inline constexpr std::string_view kInstallPackageFlag = "--install-package";

// Exit codes of the mode; none of them pkexec's own (126, 127) nor
// kElevationDeclined.
inline constexpr int kInstallPackageDone = 0;
inline constexpr int kInstallPackageBadRequest = 3;   // the arguments, or FILE not a regular file within the cap
inline constexpr int kInstallPackageNotVerified = 4;  // the bytes are not the verified ones
inline constexpr int kInstallPackageWrongVersion = 5; // the package does not declare VERSION
inline constexpr int kInstallPackageNotStaged = 6;    // the administrator's copy could not be made
inline constexpr int kInstallPackageToolFailed = 7;   // the package tool did not start or failed

struct ElevatedInstallSetup {
    std::filesystem::path tool = "/usr/bin/apt-get";
    std::vector<std::string> tool_args = {"install", "-y", "--no-remove"};
    // Where the copy's folder is made: a fixed place, since pkexec gives
    // the program none of the user's environment.
    std::filesystem::path staging_parent = "/tmp";
    std::size_t max_bytes = kMaxPackageBytes;
};

// The arguments after the program that ask for the mode.
std::vector<std::string> install_package_arguments(const std::filesystem::path& file, std::string_view sha256_hex,
                                                   std::string_view version);

// Runs the mode on the arguments that follow the flag (FILE SHA256
// VERSION) and gives its exit code.
int run_install_package(const std::vector<std::string>& values, const ElevatedInstallSetup& setup = {});

// What the user reads for one of the mode's failure codes.
std::string install_package_failure(int code);

} // namespace vx::updater
