/*
 * Starts child processes with CreateProcessW from a program path and UTF-8 arguments. command_line
 * quotes each argument so the child's C runtime splits it back as given, and environment_block
 * merges extra variables into a copy of this process's environment. start wraps the new process's
 * id, and its handle unless detached, in Started, which closes that handle on destruction and
 * hands it over when moved.
 */
#include "platform/windows/win_spawn.h"

#include <windows.h>

#include <algorithm>
#include <map>

#include "platform/windows/error_text.h"
#include "platform/windows/win_text.h"

namespace vx::win {

std::wstring quote_argument(std::wstring_view argument)
{
    // Arguments without white space or quotes pass unchanged; an empty one still gets quotes so it
    // is not dropped.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
        // "a\\\"b".
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::wstring command_line(const std::filesystem::path& program, const std::vector<std::string>& args)
{
    std::wstring line = quote_argument(program.native());
    for (const auto& arg : args)
        line += L' ' + quote_argument(utf16_from_utf8(arg));
    return line;
}

Started::~Started()
{
    if (handle_)
        CloseHandle(handle_);
}

std::expected<int, std::string> Started::wait_exit()
{
    if (!handle_)
        return std::unexpected(std::string("the process was started detached"));
    // Any result other than WAIT_OBJECT_0 is a failure of the wait itself.
    if (WaitForSingleObject(handle_, INFINITE) != WAIT_OBJECT_0)
        return std::unexpected(last_error_text("waiting for the process"));
    DWORD code = 0;
    if (!GetExitCodeProcess(handle_, &code))
        return std::unexpected(last_error_text("reading the exit code"));
    return static_cast<int>(code);
}

namespace {

// Our environment with `extra` set, as a sorted block for CreateProcessW.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& extra)
{
    auto upper = [](std::wstring s) {
        // Variable names match without regard to case, so the map is keyed by the name with ASCII
        // letters upper-cased.
        std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return c >= L'a' && c <= L'z' ? c - 32 : c; });
        return s;
    };
    std::map<std::wstring, std::wstring> entries; // upper-cased name -> "Name=value"
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
            std::wstring_view entry(p);
            // Entries such as "=C:=C:\" name drive folders; their name starts after the first character.
            auto eq = entry.find(L'=', 1);
            if (eq != std::wstring_view::npos)
                entries[upper(std::wstring(entry.substr(0, eq)))] = std::wstring(entry);
        }
        FreeEnvironmentStringsW(block);
    }
    // Extra pairs are applied after the inherited entries, so each replaces a variable of the same
    // name, keeping the spelling given.
    for (const auto& [name, value] : extra) {
        std::wstring wide_name = utf16_from_utf8(name);
        entries[upper(wide_name)] = wide_name + L'=' + utf16_from_utf8(value);
    }
    std::wstring out;
    for (const auto& [key, entry] : entries) {
        out += entry;
        out += L'\0';
    }
    // Each entry ends in a NUL and the block in one more; the map's key order makes the block
    // sorted.
    out += L'\0';
    return out;
}

} // namespace

std::expected<Started, std::string> start(const std::filesystem::path& program, const std::vector<std::string>& args,
                                          Detach detach,
                                          const std::vector<std::pair<std::string, std::string>>& environment)
{
    std::wstring line = command_line(program, args);
    std::wstring env;
    // Without extras env stays empty, a null environment is passed, and the child inherits ours.
    if (!environment.empty())
        env = environment_block(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    flags |= detach == Detach::yes ? (DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP) : CREATE_NO_WINDOW;
    auto create = [&](DWORD extra) {
        return CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags | extra,
                              env.empty() ? nullptr : env.data(), nullptr, &startup, &info);
    };
    // A detached program should outlive a job that ends with us; a job that
    // forbids leaving it still gets the program started.
    bool ok = detach == Detach::yes ? (create(CREATE_BREAKAWAY_FROM_JOB) || create(0)) : create(0);
    if (!ok)
        return std::unexpected(last_error_text("starting " + utf8_from_utf16(program.native())));
    // The thread handle is not needed; a detached start closes the process handle too and keeps
    // only the id.
    CloseHandle(info.hThread);
    if (detach == Detach::yes) {
        CloseHandle(info.hProcess);
        return Started(info.dwProcessId, nullptr);
    }
    return Started(info.dwProcessId, info.hProcess);
}

std::filesystem::path system_program(std::wstring_view name)
{
    wchar_t buffer[MAX_PATH];
    UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    std::filesystem::path folder = length > 0 && length < MAX_PATH ? std::filesystem::path(std::wstring(buffer, length))
                                                                   : std::filesystem::path(L"C:\\Windows\\System32");
    return folder / std::wstring(name);
}

} // namespace vx::win
