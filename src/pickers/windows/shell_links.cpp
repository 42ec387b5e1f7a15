/*
 * Resolves start-menu shortcut files to their targets and finds the start-menu program folders.
 * resolve creates the shell link object and its file interface once, then loads each shortcut into
 * it in turn and reads the target path. A shortcut that fails to load or gives no path is skipped.
 * Both interfaces are released and COM left after the loop, also when the object couldn't be
 * created.
 */
#include "pickers/windows/shell_links.h"

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shobjidl.h>

#include "platform/windows/win_text.h"

namespace vx {

namespace {

constexpr std::size_t kTargetUnits = 1024;

// The path is built from UTF-8 bytes, so non-ASCII folder names are not read in the ANSI code
// page.
std::filesystem::path path_of(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

std::vector<ResolvedShortcut> ShellLinkResolver::resolve(const std::vector<std::string>& shortcuts)
{
    std::vector<ResolvedShortcut> resolved;
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))
        && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        for (const auto& shortcut : shortcuts) {
            std::wstring wide = utf16_from_utf8(shortcut);
            // A failed load skips only this shortcut; the same link object goes on to the next
            // one.
            if (FAILED(file->Load(wide.c_str(), STGM_READ)))
                continue;
            wchar_t target[kTargetUnits] = {};
            WIN32_FIND_DATAW data{};
            if (FAILED(link->GetPath(target, kTargetUnits, &data, 0)))
                continue;
            std::string text = utf8_from_utf16_buffer(target, kTargetUnits);
            // An empty target gives no entry.
            if (text.empty())
                continue;
            resolved.push_back(ResolvedShortcut{shortcut, std::move(text), std::nullopt});
        }
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    if (SUCCEEDED(com))
        CoUninitialize();
    return resolved;
}

std::vector<std::filesystem::path> start_menu_program_folders()
{
    std::vector<std::filesystem::path> folders;
    for (const wchar_t* variable : {L"ProgramData", L"APPDATA"}) {
        if (std::optional<std::string> root = environment_text(variable))
            folders.push_back(path_of(*root) / "Microsoft" / "Windows" / "Start Menu" / "Programs");
    }
    return folders;
}

} // namespace vx
