#pragma once
// Running a copy of the program with administrator rights, and the system
// files that only such a copy may change.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Exit code of run_elevated when the user refused the approval or the
// elevated start failed.
inline constexpr int kElevationDeclined = 2;
// What run_elevated gives when nobody could be asked for approval (on Linux,
// no polkit authentication agent runs in the session). No exit code of a
// program is negative.
inline constexpr int kElevationNoAgent = -2;

// Runs `program` with `args` with administrator rights (directly when this
// process has them already) and waits for it, without a time limit. The
// program's exit code, kElevationDeclined when approval was not given,
// kElevationNoAgent when nobody could be asked, or the system's error text
// when it cannot be started.
std::expected<int, std::string> run_elevated(const std::filesystem::path& program,
                                             const std::vector<std::string>& args);

// The system's hosts file.
std::filesystem::path system_hosts_file();

// The hosts file as people on this system know it, in the current
// language, to end a sentence that points them to it.
std::string_view system_hosts_file_words();

// Empties the system's DNS cache where it has one; failures are ignored.
void flush_dns_cache();

} // namespace vx
