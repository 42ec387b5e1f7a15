// The installer's stand-in for the updater's Windows tests, with the
// version resource the build gives it. Started, it appends to the file in
// %VX_INSTALLER_LOG% one line per fact: "args <its arguments>", "path <its
// own file>", and "handle inherited" or "handle not inherited" for the
// file handle whose number is in %VX_INHERITABLE_HANDLE%. Then it waits,
// up to a minute, for the file %VX_INSTALLER_LOG%.release to appear, and
// appends "done".
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring variable(const wchar_t* name)
{
    wchar_t buffer[4096];
    DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
    return length > 0 && length < 4096 ? std::wstring(buffer, length) : std::wstring();
}

std::string utf8(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

void append(const std::wstring& log, const std::string& line)
{
    if (FILE* out = _wfopen(log.c_str(), L"ab")) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
        std::fclose(out);
    }
}

// Whether the handle number names, in this process, the file the test
// opened as inheritable (a number alone may name another handle of ours).
bool inherited(const std::wstring& number)
{
    if (number.empty())
        return false;
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(number.c_str(), nullptr, 10)));
    DWORD flags = 0;
    if (!GetHandleInformation(handle, &flags))
        return false;
    wchar_t path[MAX_PATH];
    DWORD length = GetFinalPathNameByHandleW(handle, path, MAX_PATH, 0);
    return length > 0 && length < MAX_PATH && std::wstring(path, length).find(L"inheritable") != std::wstring::npos;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring log = variable(L"VX_INSTALLER_LOG");
    if (log.empty())
        return 2;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring args;
    for (int i = 1; argv && i < count; ++i)
        args += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
    wchar_t self[MAX_PATH];
    DWORD self_length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    append(log,
           "args " + utf8(args) + "\npath " + utf8(std::wstring(self, self_length)) + "\nhandle "
               + (inherited(variable(L"VX_INHERITABLE_HANDLE")) ? "inherited" : "not inherited"));
    const std::wstring release = log + L".release";
    for (int i = 0; i < 1200 && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(50);
    append(log, "done");
    return 0;
}
