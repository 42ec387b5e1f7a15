/*
 * Finds the user's application data folders, preferring the environment variable and falling back
 * to the shell's known folder.
 */
#include "platform/windows/user_folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace vx {

namespace {

// The folder an environment variable names when it holds an absolute path,
// else the known folder.
std::filesystem::path user_folder(const wchar_t* variable, REFKNOWNFOLDERID known_folder)
{
    // The size counts the terminating NUL, so 0 or 1 means a missing or empty variable.
    if (DWORD size = GetEnvironmentVariableW(variable, nullptr, 0); size > 1) {
        std::wstring value(size, L'\0');
        DWORD length = GetEnvironmentVariableW(variable, value.data(), size);
        // A length not below size means the value grew between the calls; emptying it fails
        // is_absolute and falls back to the known folder.
        value.resize(length < size ? length : 0);
        std::filesystem::path path(value);
        if (path.is_absolute())
            return path;
    }
    wchar_t* known = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(known_folder, 0, nullptr, &known)))
        folder = known;
    // CoTaskMemFree accepts null, so the buffer is freed whether or not the call succeeded.
    CoTaskMemFree(known);
    return folder;
}

} // namespace

std::filesystem::path roaming_app_data_folder()
{
    return user_folder(L"APPDATA", FOLDERID_RoamingAppData);
}

std::filesystem::path local_app_data_folder()
{
    return user_folder(L"LOCALAPPDATA", FOLDERID_LocalAppData);
}

} // namespace vx
