/*
 * Shows the system's open-file dialog for one existing file-system file and reports the result as
 * a FileChoice: a path, an empty choice on cancel, or an error text naming the step that failed.
 * pick_file builds filter specs from the options through filter_pattern, sets the title and flags,
 * shows the dialog and reads the chosen item's path. open_file_dialog calls it and hands the
 * result to the callback, whose exceptions go through run_filtered.
 */
#include "webview/dialog.h"

#include <objbase.h>
#include <shobjidl.h>

#include "platform/windows/error_text.h"
#include "platform/windows/win_text.h"
#include "webview/exception_filter.h"
#include "webview/windows/file_dialog.h"

namespace vx {

namespace {

// Owns one COM interface pointer and releases it on destruction; copying is deleted so that each
// reference is released only once.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (p_)
            p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return p_; }
    // Lets a COM out-parameter write straight into the held pointer, which the destructor then
    // releases.
    T** put() { return &p_; }

private:
    T* p_ = nullptr;
};

std::unexpected<std::string> failed(std::string_view what, HRESULT result)
{
    return std::unexpected(win::error_text(what, static_cast<unsigned long>(result)));
}

} // namespace

// Empty extensions are skipped, so {"png", "", "jpg"} gives "*.png;*.jpg".
std::wstring filter_pattern(const FileFilter& filter)
{
    std::wstring pattern;
    for (const std::string& extension : filter.extensions) {
        if (extension.empty())
            continue;
        if (!pattern.empty())
            pattern += L';';
        pattern += L"*." + utf16_from_utf8(extension);
    }
    return pattern;
}

FileChoice pick_file(HWND owner, const OpenFileOptions& options)
{
    // S_OK and S_FALSE (thread already in this apartment) both count as success and are balanced
    // by ComScope on every return; a failed call, such as for a thread in another apartment, is
    // not undone.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    struct ComScope {
        HRESULT result;
        ~ComScope()
        {
            if (SUCCEEDED(result))
                CoUninitialize();
        }
    } scope{com};

    ComPtr<IFileOpenDialog> dialog;
    HRESULT result = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                      reinterpret_cast<void**>(dialog.put()));
    if (FAILED(result))
        return failed("opening the file dialog", result);

    // The names and patterns stay alive until the dialog has taken them.
    std::vector<std::wstring> names;
    std::vector<std::wstring> patterns;
    for (const FileFilter& filter : options.filters) {
        std::wstring pattern = filter_pattern(filter);
        if (pattern.empty())
            continue;
        names.push_back(filter.name ? utf16_from_utf8(*filter.name) : pattern);
        patterns.push_back(std::move(pattern));
    }
    // Built only after both vectors stop growing, since a reallocation could move the strings
    // whose c_str these specs point to.
    std::vector<COMDLG_FILTERSPEC> specs;
    for (std::size_t i = 0; i < names.size(); ++i)
        specs.push_back({names[i].c_str(), patterns[i].c_str()});
    if (!specs.empty()) {
        result = dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
        if (FAILED(result))
            return failed("setting the file dialog's filters", result);
    }
    if (!options.title.empty())
        dialog->SetTitle(utf16_from_utf8(options.title).c_str());
    FILEOPENDIALOGOPTIONS flags = 0;
    if (SUCCEEDED(dialog->GetOptions(&flags)))
        dialog->SetOptions(flags | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);

    result = dialog->Show(owner);
    // A cancelled dialog is not an error: it gives an empty choice.
    if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return std::optional<std::string>();
    if (FAILED(result))
        return failed("showing the file dialog", result);

    ComPtr<IShellItem> item;
    result = dialog->GetResult(item.put());
    if (FAILED(result))
        return failed("reading the file dialog's choice", result);
    PWSTR path = nullptr;
    result = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
    if (FAILED(result))
        return failed("reading the chosen file's path", result);
    std::string chosen = utf8_from_utf16(path);
    // The shell allocated the path, so it is freed only after being copied into UTF-8.
    CoTaskMemFree(path);
    return std::optional<std::string>(std::move(chosen));
}

// The dialog runs a modal loop of its own: `done` is called before this
// returns.
void open_file_dialog(NativeWindow parent, const OpenFileOptions& options, std::function<void(FileChoice)> done)
{
    FileChoice chosen = pick_file(static_cast<HWND>(parent.handle), options);
    run_filtered("file dialog", [&] { done(std::move(chosen)); });
}

} // namespace vx
