// Opening addresses and folders with the user's default handler, through
// the shell's ShellExecuteExW.

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include "platform/windows/error_text.h"
#include "platform/windows/win_text.h"
#include "webview/opener.h"

namespace vx {

namespace {

// Some handlers are COM objects: the shell wants the calling thread in a
// single-threaded apartment. A thread already in another one stays as it is.
class ComForShell {
public:
    ComForShell() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) { }
    ~ComForShell()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComForShell(const ComForShell&) = delete;
    ComForShell& operator=(const ComForShell&) = delete;

private:
    HRESULT result_;
};

std::expected<void, std::string> shell_open(const std::wstring& target)
{
    ComForShell com;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No message box of the shell's own: the caller shows the error.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return std::unexpected(win::last_error_text("opening " + utf8_from_utf16(target)));
    return {};
}

} // namespace

std::expected<void, std::string> open_with_default_handler(std::string_view uri)
{
    if (uri.empty())
        return std::unexpected(std::string("nothing to open"));
    return shell_open(utf16_from_utf8(uri));
}

std::expected<void, std::string> open_folder(const std::filesystem::path& folder)
{
    if (!folder.is_absolute())
        return std::unexpected("not an absolute path: " + utf8_from_utf16(folder.wstring()));
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return std::unexpected("not a folder: " + utf8_from_utf16(folder.wstring()));
    return shell_open(folder.wstring());
}

} // namespace vx
