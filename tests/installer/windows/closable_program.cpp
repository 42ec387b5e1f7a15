// The installed program's stand-in for the installer tests. Each start
// appends "<id> started" to the file in %VX_STANDIN_LOG%. It keeps a
// top-level window, hidden, and when the window is asked to close it
// appends "<id> closed" and ends; "--no-window" runs it without one, so it
// can only be ended. "--ready-after-ms N" plays the program while it starts:
// it has only its single-instance window, whose quit request it answers
// "not ready" for N ms (appending "<id> not ready"), then "quitting"
// (appending "<id> quits"), and ends.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void log_line(const char* what)
{
    wchar_t log[4096];
    DWORD length = GetEnvironmentVariableW(L"VX_STANDIN_LOG", log, 4096);
    if (length == 0 || length >= 4096)
        return;
    std::string line = std::to_string(GetCurrentProcessId()) + " " + what + "\n";
    if (FILE* out = _wfopen(log, L"ab")) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fclose(out);
    }
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CLOSE) {
        log_line("closed");
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

ULONGLONG ready_at = 0;

LRESULT CALLBACK instance_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    static const UINT quit_request = RegisterWindowMessageW(L"com.sarn.quintarello.quit-request");
    if (message != quit_request)
        return DefWindowProcW(window, message, wparam, lparam);
    if (GetTickCount64() < ready_at) {
        log_line("not ready");
        return 3;
    }
    log_line("quits");
    PostQuitMessage(0);
    return 1;
}

int run_starting(HINSTANCE instance, unsigned long ready_after_ms)
{
    ready_at = GetTickCount64() + ready_after_ms;
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = instance_window_proc;
    window_class.hInstance = instance;
    window_class.lpszClassName = L"VornelixSingleInstance";
    if (!RegisterClassW(&window_class)
        || !CreateWindowExW(0, window_class.lpszClassName, L"com.sarn.quintarello", 0, 0, 0, 0, 0, HWND_MESSAGE,
                            nullptr, instance, nullptr))
        return 1;
    log_line("started");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int)
{
    const std::wstring line = command_line;
    if (auto at = line.find(L"--ready-after-ms "); at != std::wstring::npos)
        return run_starting(instance, std::wcstoul(line.c_str() + at + 17, nullptr, 10));
    if (std::wstring(command_line).find(L"--no-window") != std::wstring::npos) {
        log_line("started");
        Sleep(INFINITE);
        return 0;
    }
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.lpszClassName = L"VornelixInstallerTestProgram";
    if (!RegisterClassW(&window_class)
        || !CreateWindowExW(0, window_class.lpszClassName, L"Vornelix", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, 200, 100, nullptr, nullptr, instance, nullptr))
        return 1;
    log_line("started");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
