/*
 * Finds a usable WebView2 runtime and loads its client library directly. find_runtime gathers
 * candidates in a fixed order: an explicit folder, then the machine registration read through the
 * 32-bit registry view, then the user's registration. It checks each for the client library and a
 * version no older than kMinimumRuntime, and returns the first that passes or the most telling
 * failure. load_runtime loads that library and resolves its environment-creation export.
 * create_environment passes that export a hand-built COM options object whose getters answer fixed
 * values. require_runtime turns a failure into one bilingual message and an exit code.
 */
#include "webview/windows/webview2_runtime.h"

#include <windows.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cwchar>
#include <system_error>

#include "platform/windows/error_text.h"
#include "platform/windows/registry.h"
#include "platform/windows/user_folders.h"
#include "platform/windows/win_text.h"

namespace vx::wv2 {

namespace {

std::string version_text(const RuntimeVersion& v)
{
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

// The version in the client library's version resource; an explicit folder
// has no registration that would name it.
std::optional<RuntimeVersion> file_version(const std::filesystem::path& library)
{
    DWORD ignored = 0;
    // A size of 0 means the file has no version resource or could not be read; the second output
    // is not used here.
    DWORD size = GetFileVersionInfoSizeW(library.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    // The block must outlive info, because VerQueryValueW hands back a pointer into this buffer
    // rather than a copy.
    std::string block(size, '\0');
    if (!GetFileVersionInfoW(library.c_str(), 0, size, block.data()))
        return std::nullopt;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The root path "\\" selects the VS_FIXEDFILEINFO; a failed query, a null pointer or a length
    // shorter than the struct all count as no version.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info
        || length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    // Each 32-bit field holds two 16-bit parts, high word first: dwFileVersionMS 0x005B0000 with
    // dwFileVersionLS 0x03600023 gives {91, 0, 864, 35}.
    return RuntimeVersion{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                          LOWORD(info->dwFileVersionLS)};
}

// One place a runtime might be: its folder, the version if it is known without opening files, how
// it was found, and a label naming the source for error details.
struct Candidate {
    std::filesystem::path folder;
    // Empty for the explicit folder, whose version is read from the library later, and for a
    // registered folder whose last component does not parse.
    std::optional<RuntimeVersion> version;
    RuntimeKind kind;
    std::string where;
};

// Reads the EBWebView text value under the client key, in the given registry view; a missing key,
// a missing value or empty text gives no candidate.
std::optional<Candidate> registered(HKEY root, REGSAM view, const std::wstring& key, std::string where)
{
    auto opened = RegistryKey::open(root, key, KEY_READ | view);
    if (!opened)
        return std::nullopt;
    auto value = opened->text(L"EBWebView");
    if (!value || value->empty())
        return std::nullopt;
    std::filesystem::path folder(utf16_from_utf8(*value));
    // The registered folder ends in the runtime's version.
    return Candidate{folder, parse_runtime_version(folder.filename().wstring()), RuntimeKind::installed,
                     std::move(where)};
}

// std::array compares part by part, so the first differing part decides: {91, 0, 864, 35} is older
// than {91, 1, 0, 0}, and an equal version is not older.
bool older(const RuntimeVersion& a, const RuntimeVersion& b)
{
    return a < b;
}

// ---- the environment-creation options, read by the runtime

struct Options {
    // Must stay at offset zero: the runtime gets &face, and every callback casts that pointer
    // straight back to Options*.
    ICoreWebView2EnvironmentOptions face;
    // Starts at 1 for the reference create_environment holds during the create call; the object
    // deletes itself when the count reaches zero.
    std::atomic<ULONG> refs{1};
};

// Hands the text out in CoTaskMemAlloc memory, the allocator COM callers free string outputs with;
// an empty view still gets a terminator, so the caller receives "" and not null.
HRESULT copy_out(std::wstring_view text, LPWSTR* out)
{
    if (!out)
        return E_POINTER;
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::wmemcpy(copy, text.data(), text.size());
    copy[text.size()] = L'\0';
    *out = copy;
    return S_OK;
}

// Answers only for IUnknown and the options interface, each time with the same object and one more
// reference; any other interface clears *out and fails.
HRESULT STDMETHODCALLTYPE options_query(ICoreWebView2EnvironmentOptions* self, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, kIidEnvironmentOptions)) {
        *out = self;
        ++reinterpret_cast<Options*>(self)->refs;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE options_add_ref(ICoreWebView2EnvironmentOptions* self)
{
    return ++reinterpret_cast<Options*>(self)->refs;
}
ULONG STDMETHODCALLTYPE options_release(ICoreWebView2EnvironmentOptions* self)
{
    // Decides on the value the atomic decrement returned, so only the release that reaches zero
    // deletes the object.
    ULONG left = --reinterpret_cast<Options*>(self)->refs;
    if (left == 0)
        delete reinterpret_cast<Options*>(self);
    return left;
}
// Getter for two string properties in the table below; each reports an empty string.
HRESULT STDMETHODCALLTYPE options_empty(ICoreWebView2EnvironmentOptions*, LPWSTR* out)
{
    return copy_out(L"", out);
}
HRESULT STDMETHODCALLTYPE options_refuse_text(ICoreWebView2EnvironmentOptions*, LPCWSTR)
{
    return E_NOTIMPL; // fixed when built
}
// The runtime refuses options that name no compatible version.
HRESULT STDMETHODCALLTYPE options_target(ICoreWebView2EnvironmentOptions*, LPWSTR* out)
{
    return copy_out(kMinimumRuntimeText, out);
}
// Reports the single sign-on option as off.
HRESULT STDMETHODCALLTYPE options_single_sign_on(ICoreWebView2EnvironmentOptions*, BOOL* out)
{
    if (!out)
        return E_POINTER;
    *out = FALSE;
    return S_OK;
}
// Refuses the flag setter in the same way as the text setters.
HRESULT STDMETHODCALLTYPE options_refuse_flag(ICoreWebView2EnvironmentOptions*, BOOL)
{
    return E_NOTIMPL;
}

// The slot order must match the interface: the three IUnknown methods, then getter and setter
// pairs. options_empty and options_refuse_text fill the first two pairs, options_target gets the
// third with its setter refused, then the flag pair.
constexpr ICoreWebView2EnvironmentOptionsVtbl kOptionsVtbl{
    &options_query,       &options_add_ref,        &options_release,     &options_empty,
    &options_refuse_text, &options_empty,          &options_refuse_text, &options_target,
    &options_refuse_text, &options_single_sign_on, &options_refuse_flag,
};

} // namespace

std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text)
{
    RuntimeVersion version{};
    std::string narrow = utf8_from_utf16(text);
    const char* p = narrow.data();
    const char* end = p + narrow.size();
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (i > 0) {
            if (p == end || *p != '.')
                return std::nullopt;
            ++p;
        }
        // A digit must start each part, so an empty part such as the second one in "91..864.35"
        // fails here before from_chars runs.
        if (p == end || *p < '0' || *p > '9')
            return std::nullopt;
        auto [next, ec] = std::from_chars(p, end, version[i]);
        // A part too large for unsigned gives result_out_of_range, and the whole text is rejected.
        if (ec != std::errc())
            return std::nullopt;
        p = next;
    }
    // Trailing text after the fourth part, such as ".1" or a space, rejects the whole string.
    if (p != end)
        return std::nullopt;
    return version;
}

// An unset or empty variable leaves explicit_folder empty, so only the registrations are searched;
// client_key keeps its default.
RuntimeSearch runtime_search_from_environment()
{
    RuntimeSearch search;
    if (auto folder = environment_text(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"); folder && !folder->empty())
        search.explicit_folder = std::filesystem::path(utf16_from_utf8(*folder));
    return search;
}

std::expected<RuntimeLocation, RuntimeError> find_runtime(const RuntimeSearch& search)
{
    std::vector<Candidate> candidates;
    if (search.explicit_folder)
        candidates.push_back({*search.explicit_folder, std::nullopt, RuntimeKind::explicit_folder,
                              "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"});
    // The machine registration is read through the 32-bit registry view; the user's is read with
    // the default view.
    if (auto machine = registered(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, search.client_key, "HKLM"))
        candidates.push_back(std::move(*machine));
    if (auto user = registered(HKEY_CURRENT_USER, 0, search.client_key, "HKCU"))
        candidates.push_back(std::move(*user));

    // A runtime that is there but too old tells the user more than one
    // whose files are missing.
    auto rank = [](RuntimeProblem problem) { return problem == RuntimeProblem::too_old ? 2 : 1; };
    // Keeps the highest-ranked failure, and on equal rank the first one noted, because replacement
    // needs a strictly higher rank. For example, HKLM with no library followed by HKCU too old
    // leaves HKCU's too_old detail.
    std::optional<RuntimeError> best;
    auto note = [&](RuntimeProblem problem, std::string detail) {
        if (!best || rank(problem) > rank(best->problem))
            best = RuntimeError{problem, std::move(detail)};
    };
    for (Candidate& candidate : candidates) {
        std::filesystem::path library = candidate.folder / kClientLibrary;
        std::error_code ec;
        // An error from the file check counts the same as a folder without the library.
        if (!std::filesystem::is_regular_file(library, ec)) {
            note(RuntimeProblem::library_missing,
                 candidate.where + ": " + utf8_from_utf16(library.wstring()) + " does not exist");
            continue;
        }
        // Only the explicit folder reads the version from the library file; registered candidates
        // use the version parsed from their folder name.
        std::optional<RuntimeVersion> version
            = candidate.kind == RuntimeKind::explicit_folder ? file_version(library) : candidate.version;
        // An unknown version counts as too old, and its detail says "unknown".
        if (!version || older(*version, kMinimumRuntime)) {
            note(RuntimeProblem::too_old,
                 candidate.where + ": version " + (version ? version_text(*version) : std::string("unknown"))
                     + ", needed " + version_text(kMinimumRuntime));
            continue;
        }
        // The first candidate that passes both checks wins, even when a later one is newer.
        return RuntimeLocation{candidate.folder, library, *version, candidate.kind};
    }
    if (best)
        return std::unexpected(*best);
    // Reached only when no candidate existed at all: no explicit folder and neither registration.
    return std::unexpected(RuntimeError{RuntimeProblem::missing, "no WebView2 runtime is registered"});
}

std::expected<LoadedRuntime, RuntimeError> load_runtime(const RuntimeSearch& search)
{
    auto location = find_runtime(search);
    if (!location)
        return std::unexpected(location.error());
    // LOAD_WITH_ALTERED_SEARCH_PATH with this absolute path makes the library's own folder the
    // start of the search for its dependencies.
    HMODULE module = LoadLibraryExW(location->client_library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return std::unexpected(
            RuntimeError{RuntimeProblem::library_missing,
                         win::last_error_text("loading " + utf8_from_utf16(location->client_library.wstring()))});
    auto create
        = reinterpret_cast<CreateEnvironmentExport>(reinterpret_cast<void*>(GetProcAddress(module, kCreateExport)));
    // On a missing export the module is freed again; on success it stays loaded, and the returned
    // LoadedRuntime holds it.
    if (!create) {
        FreeLibrary(module);
        return std::unexpected(
            RuntimeError{RuntimeProblem::export_missing,
                         utf8_from_utf16(location->client_library.wstring()) + " has no " + kCreateExport});
    }
    return LoadedRuntime{std::move(*location), module, create};
}

HRESULT create_environment(const LoadedRuntime& runtime, const std::filesystem::path& user_data_folder,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    auto* options = new Options{{&kOptionsVtbl}};
    // Passes 1 as reuse_browser and forwards the location's kind. The runtime receives the options
    // through the IUnknown cast of face.
    HRESULT result = runtime.create(1, runtime.location.kind, user_data_folder.c_str(),
                                    reinterpret_cast<IUnknown*>(&options->face), handler);
    // Drops the starting reference after the call; any reference the runtime took keeps the object
    // alive, otherwise it is deleted here.
    options_release(&options->face);
    return result;
}

std::filesystem::path user_data_folder(std::string_view identifier)
{
    std::filesystem::path base = local_app_data_folder();
    // An unknown local application data folder gives an empty path, which callers must check.
    // Otherwise the identifier is widened from UTF-8 and joined as one component.
    if (base.empty())
        return {};
    return base / utf16_from_utf8(identifier);
}

// Chooses a Turkish and an English sentence by problem, then joins them Turkish first, each
// followed by its install advice, with blank lines between. library_missing and export_missing
// share one text.
std::wstring runtime_missing_text(const RuntimeError& error)
{
    std::wstring tr, en;
    switch (error.problem) {
    case RuntimeProblem::missing:
        tr = L"Vornelix penceresini göstermek için Microsoft Edge WebView2 Çalışma Zamanı'na ihtiyaç duyar; bu "
             L"bilgisayarda kurulu değil.";
        en = L"Vornelix needs the Microsoft Edge WebView2 Runtime to show its window, and it is not installed on "
             L"this computer.";
        break;
    case RuntimeProblem::too_old:
        tr = L"Bu bilgisayardaki Microsoft Edge WebView2 Çalışma Zamanı çok eski; Vornelix en az "
            + std::wstring(kMinimumRuntimeText) + L" sürümünü ister.";
        en = L"The Microsoft Edge WebView2 Runtime on this computer is too old; Vornelix needs version "
            + std::wstring(kMinimumRuntimeText) + L" or later.";
        break;
    case RuntimeProblem::library_missing:
    case RuntimeProblem::export_missing:
        tr = L"Bu bilgisayardaki Microsoft Edge WebView2 Çalışma Zamanı eksik ya da bozuk: kitaplığı "
             L"EmbeddedBrowserWebView.dll açılamadı.";
        en = L"The Microsoft Edge WebView2 Runtime on this computer is incomplete or damaged: its library "
             L"EmbeddedBrowserWebView.dll could not be used.";
        break;
    }
    return tr
        + L"\n\nWebView2 Çalışma Zamanı'nın Evergreen sürümünü https://developer.microsoft.com/microsoft-edge/"
          L"webview2/ adresinden kurup Vornelix'i yeniden başlatın.\n\n"
        + en
        + L"\n\nInstall the Evergreen WebView2 Runtime from https://developer.microsoft.com/microsoft-edge/webview2/ "
          L"and start Vornelix again.";
}

void show_message_box(const std::wstring& title, const std::wstring& text)
{
    // MB_SETFOREGROUND brings the box to the front, since there is no owner window for it to
    // appear over.
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

std::expected<LoadedRuntime, int> require_runtime(const RuntimeSearch& search, const ShowMessage& show)
{
    // On failure, logs the English detail to standard error, calls show once and returns
    // kNoRuntimeExitCode; on success, show is never called.
    auto runtime = load_runtime(search);
    if (runtime)
        return std::move(*runtime);
    std::fprintf(stderr, "web view: no usable WebView2 runtime: %s\n", runtime.error().detail.c_str());
    show(L"Vornelix", runtime_missing_text(runtime.error()));
    return std::unexpected(kNoRuntimeExitCode);
}

} // namespace vx::wv2
