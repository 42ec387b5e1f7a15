#pragma once
// The PowerShell run that asks for administrator approval. Internal to the
// Windows platform layer.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::win {

// The program and its argument string reach the script through these two
// variables of its environment, never as script text: nothing in a path
// can end a quoted string or start a command.
inline constexpr std::string_view kElevatedProgramVariable = "VORNELIX_ELEVATED_PROGRAM";
inline constexpr std::string_view kElevatedArgumentsVariable = "VORNELIX_ELEVATED_ARGUMENTS";

// Start-Process with -Verb RunAs, waited for; its exit code passed on, 2
// when approval was refused or the start failed. -ArgumentList gets one
// string that already holds every argument quoted, so a path with a space
// arrives as one argument.
inline constexpr std::string_view kElevationScript
    = "try { $p = Start-Process -FilePath $env:VORNELIX_ELEVATED_PROGRAM"
      " -ArgumentList $env:VORNELIX_ELEVATED_ARGUMENTS -Verb RunAs -WindowStyle Hidden -Wait -PassThru;"
      " exit $p.ExitCode } catch { exit 2 }";

// The arguments as one command-line string, each quoted as the program's
// own parser reads it back.
std::string argument_string(const std::vector<std::string>& args);

// Runs `powershell` with the script above for `program` and `args` and
// waits for it: PowerShell's exit code, or the system's error text.
std::expected<int, std::string> run_through_powershell(const std::filesystem::path& powershell,
                                                       const std::filesystem::path& program,
                                                       const std::vector<std::string>& args);

// Whether this process already runs with administrator rights.
bool running_elevated();

} // namespace vx::win
