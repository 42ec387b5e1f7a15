#pragma once
// Running vornelix.exe in the Windows tests: without the compiler's runtime
// folders on its search path, as on a clean Windows, with its standard
// error kept in a file.

#include <windows.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/standin.h"
#include "platform/windows/win_spawn.h"
#include "support/fakes.h"

namespace vx::test {

struct ProgramRun {
    int code = -1;
    std::string error_output;
};

inline std::filesystem::path program_path()
{
    return std::filesystem::absolute(VX_PROGRAM);
}

// Runs `program` with `args` (UTF-8), `variables` added to the environment
// and PATH cut down to the system folder, and waits for it. A start that
// fails says which call failed and the system's error code.
inline std::expected<ProgramRun, std::string> run_program(
    const std::filesystem::path& program, const std::vector<std::string>& args,
    const std::vector<std::pair<std::wstring, std::wstring>>& variables = {})
{
    TempDir dir;
    auto error_file = dir / "stderr.txt";
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE error = CreateFileW(error_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (error == INVALID_HANDLE_VALUE)
        return std::unexpected("CreateFileW (standard error file): error " + std::to_string(GetLastError()));

    // Set here and inherited: wine resets SystemRoot in a block handed over whole.
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::vector<std::pair<std::wstring, std::wstring>> all = variables;
    all.emplace_back(L"PATH", system);
    std::vector<std::unique_ptr<ScopedVariable>> scoped;
    for (const auto& [name, value] : all)
        scoped.push_back(std::make_unique<ScopedVariable>(name.c_str(), value));

    std::wstring line = win::command_line(program, args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = error;
    startup.hStdError = error;
    PROCESS_INFORMATION info{};
    BOOL ok
        = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    const DWORD start_error = GetLastError();
    CloseHandle(error);
    if (!ok)
        return std::unexpected("CreateProcessW: error " + std::to_string(start_error));
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return ProgramRun{static_cast<int>(code), read_text(error_file)};
}

} // namespace vx::test
