/*
 * Splits this process's command line into UTF-8 arguments, and carries one line of text to the
 * user through whichever outlet exists. tell_user tries the standard error, then the starter's
 * console, then a message box, stopping at the first that takes the line.
 */
#include "platform/windows/command_line.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/windows/error_text.h"
#include "platform/windows/win_text.h"

namespace vx {

std::vector<std::string> process_arguments()
{
    std::vector<std::string> args;
    int count = 0;
    // CommandLineToArgvW returns one block that LocalFree releases; when it fails, the list stays
    // empty.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return args;
    for (int i = 0; i < count; ++i)
        args.push_back(utf8_from_utf16(argv[i]));
    LocalFree(argv);
    return args;
}

namespace {

bool write_line(HANDLE handle, std::string_view line)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD mode = 0;
    // Only a console handle has a console mode, and it gets UTF-16 through WriteConsoleW; a pipe
    // or file gets UTF-8 bytes with a plain newline.
    if (GetConsoleMode(handle, &mode)) {
        std::wstring text = utf16_from_utf8(line) + L"\r\n";
        DWORD written = 0;
        return WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    std::string text = std::string(line) + "\n";
    DWORD written = 0;
    // A short write counts as a failure, so tell_user moves on.
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

} // namespace

void tell_user(std::string_view line)
{
    // A windowed program has a standard error only when its starter gave one.
    if (write_line(GetStdHandle(STD_ERROR_HANDLE), line))
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        bool written = write_line(console, line);
        if (console != INVALID_HANDLE_VALUE)
            CloseHandle(console);
        if (written)
            return;
    }
    MessageBoxW(nullptr, utf16_from_utf8(line).c_str(), L"Vornelix", MB_OK | MB_ICONINFORMATION);
}

} // namespace vx
