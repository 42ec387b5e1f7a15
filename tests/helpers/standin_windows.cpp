// A stand-in program for the Windows process tests. It appends one line to
// the file in %VX_STANDIN_LOG% for each start: its id, the time in ms, then
// each argument after a tab, and the two elevation variables when set.
// "--spawn PROGRAM" starts PROGRAM as its child; "--exit N", or
// %VX_STANDIN_EXIT% = N, ends it with N at once; otherwise it waits to be
// ended.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const wchar_t* text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::string variable(const wchar_t* name)
{
    wchar_t buffer[4096];
    DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
    return length > 0 && length < 4096 ? utf8(buffer) : std::string();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    wchar_t log[4096];
    if (DWORD length = GetEnvironmentVariableW(L"VX_STANDIN_LOG", log, 4096); length > 0 && length < 4096) {
        auto now
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        std::string line = std::to_string(GetCurrentProcessId()) + " " + std::to_string(now);
        for (int i = 1; i < argc; ++i)
            line += "\t" + utf8(argv[i]);
        line += "\n";
        for (const wchar_t* name : {L"VORNELIX_ELEVATED_PROGRAM", L"VORNELIX_ELEVATED_ARGUMENTS"})
            if (std::string value = variable(name); !value.empty())
                line += "=" + utf8(name) + "=" + value + "\n";
        if (FILE* out = _wfopen(log, L"ab")) {
            std::fwrite(line.data(), 1, line.size(), out);
            std::fclose(out);
        }
    }
    if (argc >= 3 && std::wstring(argv[1]) == L"--exit")
        return _wtoi(argv[2]);
    if (std::string code = variable(L"VX_STANDIN_EXIT"); !code.empty())
        return std::atoi(code.c_str());
    if (argc >= 3 && std::wstring(argv[1]) == L"--spawn") {
        std::wstring line = L"\"" + std::wstring(argv[2]) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(argv[2], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
            return 1;
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    Sleep(INFINITE);
    return 0;
}
