/*
 * Keeps the start at logon as one string value, named for the program and holding command(), under
 * a registry key, by default HKEY_CURRENT_USER's Run key. is_enabled checks only that the value
 * exists; enable creates the key when needed and overwrites the value; disable deletes it. A
 * missing key or value reads as off and counts as already disabled; every other status becomes the
 * system's error text.
 */
#include "platform/windows/run_key_autostart.h"

#include "platform/windows/win_text.h"

namespace vx {

namespace {

std::unexpected<std::string> failed(LSTATUS status)
{
    // An LSTATUS is itself a Win32 error code, so it goes straight to system_error_text.
    return std::unexpected(system_error_text(static_cast<unsigned long>(status)));
}

} // namespace

RunKeyAutostart::RunKeyAutostart(HKEY root, std::wstring key, std::wstring value_name, std::wstring executable)
    : root_(root)
    , key_(std::move(key))
    , value_name_(std::move(value_name))
    , executable_(std::move(executable))
{
}

RunKeyAutostart RunKeyAutostart::for_current_user(const AutostartProgram& program)
{
    return RunKeyAutostart(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                           utf16_from_utf8(program.name), program.executable.native());
}

std::unique_ptr<Autostart> make_autostart(const AutostartProgram& program)
{
    return std::make_unique<RunKeyAutostart>(RunKeyAutostart::for_current_user(program));
}

std::wstring RunKeyAutostart::command() const
{
    // For a path with spaces, such as C:\My Apps\vx.exe, the quotes keep it one argument ahead of
    // --minimized.
    return L"\"" + executable_ + L"\" --minimized";
}

std::expected<bool, std::string> RunKeyAutostart::is_enabled() const
{
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(root_, key_.c_str(), 0, KEY_QUERY_VALUE, &key);
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        return failed(status);
    // Null type and data pointers only ask whether the value exists; its data is never compared
    // with command().
    status = RegQueryValueExW(key, value_name_.c_str(), nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        return failed(status);
    return true;
}

std::expected<void, std::string> RunKeyAutostart::enable() const
{
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return failed(status);
    std::wstring data = command();
    status = RegSetValueExW(key, value_name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return failed(status);
    return {};
}

std::expected<void, std::string> RunKeyAutostart::disable() const
{
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(root_, key_.c_str(), 0, KEY_SET_VALUE, &key);
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    if (status != ERROR_SUCCESS)
        return failed(status);
    status = RegDeleteValueW(key, value_name_.c_str());
    RegCloseKey(key);
    // A value already gone leaves autostart off, as asked.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return failed(status);
    return {};
}

} // namespace vx
