/*
 * Runs a program with administrator rights on Windows, and supplies the hosts file path and a DNS
 * flush to the code that edits that file. run_elevated starts the program directly when this
 * process is already elevated. Otherwise it hands the program to PowerShell, whose fixed script
 * reads the program and its quoted argument string from two environment variables.
 */
#include "platform/elevation.h"

#include <windows.h>

#include "platform/path_text.h"
#include "platform/windows/elevation_script.h"
#include "platform/windows/error_text.h"
#include "platform/windows/win_spawn.h"
#include "platform/windows/win_text.h"
#include "util/lang.h"

namespace vx {

namespace win {

std::string argument_string(const std::vector<std::string>& args)
{
    std::wstring line;
    for (const auto& arg : args) {
        if (!line.empty())
            line += L' ';
        // Each argument is quoted in its UTF-16 form; the joined line goes back to UTF-8 only to
        // travel in an environment variable.
        line += quote_argument(utf16_from_utf8(arg));
    }
    return utf8_from_utf16(line);
}

std::expected<int, std::string> run_through_powershell(const std::filesystem::path& powershell,
                                                       const std::filesystem::path& program,
                                                       const std::vector<std::string>& args)
{
    auto started
        = start(powershell, {"-NoProfile", "-NonInteractive", "-Command", std::string(kElevationScript)}, Detach::no,
                {{std::string(kElevatedProgramVariable), path_text(program)},
                 {std::string(kElevatedArgumentsVariable), argument_string(args)}});
    if (!started)
        return std::unexpected(started.error());
    // The script waits for the elevated program, so this returns that program's exit code once it
    // has ended.
    return started->wait_exit();
}

bool running_elevated()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)
        && elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}

} // namespace win

std::expected<int, std::string> run_elevated(const std::filesystem::path& program, const std::vector<std::string>& args)
{
    if (win::running_elevated()) {
        auto started = win::start(program, args, win::Detach::no);
        if (!started)
            return std::unexpected(started.error());
        return started->wait_exit();
    }
    auto code
        = win::run_through_powershell(win::system_program(L"WindowsPowerShell\\v1.0\\powershell.exe"), program, args);
    // The script's 2 becomes kElevationDeclined; every other code, and any start error, passes
    // through unchanged.
    if (code && *code == 2)
        return kElevationDeclined;
    return code;
}

std::filesystem::path system_hosts_file()
{
    std::wstring root = L"C:\\Windows";
    // A call with a null buffer returns the size including the terminator, so size > 1 means a
    // nonempty value. The second call returns the length without it. Any length outside 0 < length
    // < size, as when the variable changed between calls, keeps the default root.
    if (DWORD size = GetEnvironmentVariableW(L"SystemRoot", nullptr, 0); size > 1) {
        std::wstring value(size, L'\0');
        DWORD length = GetEnvironmentVariableW(L"SystemRoot", value.data(), size);
        if (length > 0 && length < size) {
            value.resize(length);
            root = value;
        }
    }
    return std::filesystem::path(root) / L"System32" / L"drivers" / L"etc" / L"hosts";
}

std::string_view system_hosts_file_words()
{
    return localize("Windows hosts dosyasındaki", "the Windows hosts file");
}

void flush_dns_cache()
{
    // Flushing is a courtesy: its exit code changes nothing.
    if (auto started = win::start(win::system_program(L"ipconfig.exe"), {"/flushdns"}, win::Detach::no))
        (void)started->wait_exit();
}

} // namespace vx
