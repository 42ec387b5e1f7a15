#include "platform/windows/user_folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace vx {

std::filesystem::path roaming_app_data_folder()
{
    if (DWORD size = GetEnvironmentVariableW(L"APPDATA", nullptr, 0); size > 1) {
        std::wstring value(size, L'\0');
        DWORD length = GetEnvironmentVariableW(L"APPDATA", value.data(), size);
        value.resize(length < size ? length : 0);
        std::filesystem::path path(value);
        if (path.is_absolute())
            return path;
    }
    wchar_t* known = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known)))
        folder = known;
    CoTaskMemFree(known);
    return folder;
}

} // namespace vx
