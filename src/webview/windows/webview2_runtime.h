#pragma once
// Finding and loading the installed WebView2 runtime the way the system's
// own loader does, without its loader library: an explicit runtime folder
// from WEBVIEW2_BROWSER_EXECUTABLE_FOLDER first, then the runtime's client
// registration for the machine, then for the user; a version older than
// the interfaces we call is passed over. The runtime's client library is
// loaded and its environment-creation export called.

#include <windows.h>

#include <array>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "webview/windows/webview2/webview2.h"

namespace vx::wv2 {

using RuntimeVersion = std::array<unsigned, 4>;

// The first runtime with every interface version we declare (the second
// controller interface is the newest).
inline constexpr RuntimeVersion kMinimumRuntime = {91, 0, 864, 35};
inline constexpr std::wstring_view kMinimumRuntimeText = L"91.0.864.35";

// The stable runtime's client registration, under HKLM (32-bit view) and
// HKCU; its value "EBWebView" names the runtime's versioned folder.
inline constexpr std::wstring_view kClientStateKey
    = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr std::wstring_view kClientLibrary = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
inline constexpr const char* kCreateExport = "CreateWebViewEnvironmentWithOptionsInternal";

// A start without a usable runtime ends with this code, after the message.
inline constexpr int kNoRuntimeExitCode = 3;

std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text);

struct RuntimeSearch {
    std::optional<std::filesystem::path> explicit_folder; // from the environment
    std::wstring client_key = std::wstring(kClientStateKey);
};

// Reads WEBVIEW2_BROWSER_EXECUTABLE_FOLDER.
RuntimeSearch runtime_search_from_environment();

enum class RuntimeKind : int { installed = 0, explicit_folder = 1 };

struct RuntimeLocation {
    std::filesystem::path folder;
    std::filesystem::path client_library;
    RuntimeVersion version{};
    RuntimeKind kind = RuntimeKind::installed;
};

enum class RuntimeProblem { missing, too_old, library_missing, export_missing };

struct RuntimeError {
    RuntimeProblem problem;
    std::string detail; // what was found, for the message and the log
};

// The first usable runtime in the search order; the error names the most
// telling reason none was (a runtime too old over one without its library
// over none at all).
std::expected<RuntimeLocation, RuntimeError> find_runtime(const RuntimeSearch& search);

using CreateEnvironmentExport
    = HRESULT(STDMETHODCALLTYPE*)(int reuse_browser, RuntimeKind kind, LPCWSTR user_data_folder, IUnknown* options,
                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

struct LoadedRuntime {
    RuntimeLocation location;
    HMODULE module = nullptr; // kept for the life of the process
    CreateEnvironmentExport create = nullptr;
};

std::expected<LoadedRuntime, RuntimeError> load_runtime(const RuntimeSearch& search);

// Asks the runtime for an environment with our creation options; the
// handler gets it (or the failure) later, on this thread's message loop.
HRESULT create_environment(const LoadedRuntime& runtime, const std::filesystem::path& user_data_folder,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The web view's data: the per-user local application data folder joined
// with the application identifier; never beside the executable.
std::filesystem::path user_data_folder(std::string_view identifier);

// The one message a start without a usable runtime shows, in both
// languages: what is missing and how to get the Evergreen runtime. The
// error's detail, in English, goes to standard error only.
std::wstring runtime_missing_text(const RuntimeError& error);

using ShowMessage = std::function<void(const std::wstring& title, const std::wstring& text)>;
// A message box of the system's, owned by no window.
void show_message_box(const std::wstring& title, const std::wstring& text);

// The runtime; without a usable one, shows why once and gives the exit
// code. Nothing is written either way.
std::expected<LoadedRuntime, int> require_runtime(const RuntimeSearch& search, const ShowMessage& show);

} // namespace vx::wv2
