#pragma once
// Asking for administrator approval through polkit's pkexec. Internal to
// the Linux platform layer.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::linux_pkexec {

// What run_elevated reports for pkexec's exit: its own refusals (126 the
// dialog was dismissed, 127 not authorized) become kElevationDeclined,
// unless its message says no authentication agent runs to ask anyone,
// which is kElevationNoAgent; any other code is the program's own.
int outcome(int exit_code, std::string_view error_text);

// Runs `program` with `args` through `pkexec`, waits for it and gives the
// outcome above; the system's error text when pkexec can't be started.
std::expected<int, std::string> run(const std::filesystem::path& pkexec, const std::filesystem::path& program,
                                    const std::vector<std::string>& args);

} // namespace vx::linux_pkexec
