// The WebView2 loader on registrations and runtime folders made by the
// test: a client key of the test's own under HKLM and HKCU (never the real
// runtime's), folders holding copies of the stand-in runtime.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "standin_runtime.h"
#include "webview/windows/webview2/handler.h"
#include "webview/windows/webview2_runtime.h"

namespace fs = std::filesystem;
using namespace vx::wv2;

namespace {

// Each test gets its own registry key and temporary folder. Both are named from the process id and
// a clock tick, so repeated or parallel runs never see each other's registrations.
class RuntimeLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto stamp = std::to_wstring(GetCurrentProcessId()) + L"-"
            + std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count());
        root_key_ = L"Software\\VornelixTests\\" + stamp;
        // The client key sits under root_key_, so removing the child and then the root clears
        // everything the test wrote.
        search_.client_key = root_key_ + L"\\ClientState";
        folder_ = fs::temp_directory_path() / (L"vx-runtime-" + stamp);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        // HKLM values are written in the 32-bit view, so they are deleted in that same view.
        // RegDeleteKeyExW removes only a key that has no subkeys, which is why the child goes
        // before the root. Under HKCU the whole tree is removed in one call.
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (search_.client_key).c_str(), KEY_WOW64_32KEY, 0);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, root_key_.c_str(), KEY_WOW64_32KEY, 0);
        RegDeleteTreeW(HKEY_CURRENT_USER, root_key_.c_str());
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(folder_, ec);
    }

    // A runtime folder named by its version, holding `library` as the
    // client library (none: an empty runtime folder).
    fs::path runtime(const std::wstring& name, const char* library = VX_STANDIN_RUNTIME)
    {
        fs::path folder = folder_ / name;
        // The nested folders give kClientLibrary's relative path a parent folder for copy_file to
        // write into.
        fs::create_directories(folder / "EBWebView" / "x64");
        // With a null library the folder is left without the client library, the case the loader
        // reports as library_missing.
        if (library)
            fs::copy_file(fs::absolute(library), folder / kClientLibrary);
        return folder;
    }

    void register_runtime(HKEY root, const fs::path& folder)
    {
        HKEY key = nullptr;
        // Only HKLM writes go to the 32-bit view, matching the view TearDown deletes from.
        REGSAM view = root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0;
        ASSERT_EQ(
            RegCreateKeyExW(root, search_.client_key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        std::wstring value = folder.wstring();
        // The size is in bytes and includes the terminating null: a 4-character path gives (4 + 1)
        // * 2 = 10 bytes.
        RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    std::wstring root_key_;
    RuntimeSearch search_;
    fs::path folder_;
};

TEST(RuntimeVersion, ParsesFourDecimalPartsOnly)
{
    // Each bad input breaks a different rule: too few parts, too many, a non-digit, an empty part,
    // a sign, and trailing text.
    EXPECT_EQ(parse_runtime_version(L"120.0.6099.71"), (RuntimeVersion{120, 0, 6099, 71}));
    for (const wchar_t* bad :
         {L"", L"120.0.6099", L"120.0.6099.71.1", L"120.0.x.71", L"120..6099.71", L"-1.0.0.0", L"120.0.6099.71 beta"})
        EXPECT_FALSE(parse_runtime_version(bad)) << bad;
}

TEST_F(RuntimeLoader, LooksAtTheExplicitFolderThenTheMachineThenTheUser)
{
    fs::path explicit_folder = runtime(L"fixed");
    fs::path machine = runtime(L"120.0.1.0");
    fs::path user = runtime(L"121.0.1.0");
    register_runtime(HKEY_LOCAL_MACHINE, machine);
    register_runtime(HKEY_CURRENT_USER, user);

    RuntimeSearch with_folder = search_;
    with_folder.explicit_folder = explicit_folder;
    auto found = find_runtime(with_folder);
    ASSERT_TRUE(found) << found.error().detail;
    // The explicit folder wins even though both registries also point at runtimes.
    EXPECT_EQ(found->folder, explicit_folder);
    EXPECT_EQ(found->kind, RuntimeKind::explicit_folder);
    // Known by the client library's own version resource.
    EXPECT_EQ(found->version, (RuntimeVersion{120, 0, 6099, 71}));

    // Without an explicit folder, the machine entry is chosen over the user's even though the
    // user's 121 is newer, so the order of sources decides, not the version.
    found = find_runtime(search_);
    ASSERT_TRUE(found) << found.error().detail;
    EXPECT_EQ(found->folder, machine) << "the machine's registration comes before the user's";
    EXPECT_EQ(found->kind, RuntimeKind::installed);
    EXPECT_EQ(found->client_library, machine / kClientLibrary);
    EXPECT_EQ(found->version, (RuntimeVersion{120, 0, 1, 0}));
}

TEST_F(RuntimeLoader, PassesOverAMachineRuntimeTooOldOrWithoutItsLibrary)
{
    fs::path user = runtime(L"121.0.1.0");
    register_runtime(HKEY_CURRENT_USER, user);
    // Each pass overwrites the same HKLM value: first with a runtime below the minimum, then with
    // a folder that has no library. Both times the search falls through to the user's entry.
    for (const fs::path& machine : {runtime(L"90.0.818.66"), runtime(L"122.0.1.0", nullptr)}) {
        register_runtime(HKEY_LOCAL_MACHINE, machine);
        auto found = find_runtime(search_);
        ASSERT_TRUE(found) << found.error().detail;
        EXPECT_EQ(found->folder, user) << machine;
    }
}

TEST_F(RuntimeLoader, SaysWhyNoRuntimeIsUsable)
{
    // With nothing registered anywhere, the problem is missing.
    auto none = find_runtime(search_);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().problem, RuntimeProblem::missing);

    register_runtime(HKEY_CURRENT_USER, runtime(L"122.0.1.0", nullptr));
    auto no_library = find_runtime(search_);
    ASSERT_FALSE(no_library);
    EXPECT_EQ(no_library.error().problem, RuntimeProblem::library_missing);
    // The detail names the missing library file.
    EXPECT_NE(no_library.error().detail.find("EmbeddedBrowserWebView.dll"), std::string::npos);

    // The oldest version still refused is one part below the minimum.
    register_runtime(HKEY_LOCAL_MACHINE, runtime(L"91.0.864.34"));
    // The machine entry is checked first, so its too_old problem is the one reported, not the user
    // entry's missing library.
    auto too_old = find_runtime(search_);
    ASSERT_FALSE(too_old);
    EXPECT_EQ(too_old.error().problem, RuntimeProblem::too_old);
    EXPECT_NE(too_old.error().detail.find("91.0.864.34"), std::string::npos) << too_old.error().detail;

    register_runtime(HKEY_LOCAL_MACHINE, runtime(L"91.0.864.35"));
    // A machine runtime that is acceptable makes the search succeed, even though the HKCU entry
    // still has no library.
    EXPECT_TRUE(find_runtime(search_));
}

TEST_F(RuntimeLoader, RefusesALibraryWithoutTheCreationExport)
{
    register_runtime(HKEY_CURRENT_USER, runtime(L"121.0.1.0", VX_NO_EXPORT_RUNTIME));
    // The folder and library are found as usual; only load_runtime, which goes further than
    // find_runtime, reports the missing export.
    auto loaded = load_runtime(search_);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().problem, RuntimeProblem::export_missing);
}

TEST_F(RuntimeLoader, WithoutARuntimeShowsOneMessageGivesTheExitCodeAndWritesNothing)
{
    const fs::path local = folder_ / "local";
    fs::create_directories(local);
    // LOCALAPPDATA points at an empty folder, so the test can check that nothing was created under
    // it.
    SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
    int shown = 0;
    std::wstring text;
    auto runtime = require_runtime(search_, [&](const std::wstring& title, const std::wstring& body) {
        ++shown;
        EXPECT_EQ(title, L"Vornelix");
        text = body;
    });
    // Passing null removes the variable again, so later tests do not inherit the temporary folder.
    SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    ASSERT_FALSE(runtime);
    EXPECT_EQ(runtime.error(), kNoRuntimeExitCode);
    EXPECT_EQ(shown, 1);
    // Both languages, what is missing and where to get it.
    for (const wchar_t* part : {L"WebView2", L"Evergreen", L"kurulu değil", L"not installed",
                                L"https://developer.microsoft.com/microsoft-edge/webview2/"})
        EXPECT_NE(text.find(part), std::wstring::npos) << part;
    // Neither a user data folder nor a registry key under the test's root may exist after the
    // refusal.
    EXPECT_TRUE(fs::is_empty(local));
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, root_key_.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

// Every line the person reads is in both languages: the closing line is
// the English one, and the technical detail stays out.
TEST(RuntimeMessage, EndsInEnglishWithoutTheDetail)
{
    for (RuntimeProblem problem : {RuntimeProblem::missing, RuntimeProblem::too_old, RuntimeProblem::library_missing,
                                   RuntimeProblem::export_missing}) {
        // The detail contains "registered", so its absence from the text shows the detail is left
        // out.
        const std::wstring text = runtime_missing_text({problem, "HKCU: no WebView2 runtime is registered"});
        EXPECT_TRUE(text.ends_with(L"and start Vornelix again.")) << static_cast<int>(problem);
        EXPECT_EQ(text.find(L"registered"), std::wstring::npos) << static_cast<int>(problem);
        EXPECT_NE(text.find(L"yeniden başlatın."), std::wstring::npos) << static_cast<int>(problem);
    }
}

TEST_F(RuntimeLoader, TooOldRuntimeMessageNamesTheVersionNeeded)
{
    register_runtime(HKEY_CURRENT_USER, runtime(L"86.0.616.0"));
    std::wstring text;
    auto runtime = require_runtime(search_, [&](const std::wstring&, const std::wstring& body) { text = body; });
    ASSERT_FALSE(runtime);
    EXPECT_NE(text.find(L"too old"), std::wstring::npos);
    EXPECT_NE(text.find(kMinimumRuntimeText), std::wstring::npos);
}

// Runs this thread's messages until `done` or a few seconds have passed.
template <class F>
bool pump_until(F done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG message;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // Drains every queued message, including the tasks the runtime posts to run later, before
        // checking again.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Sleeps only while still waiting, so the loop does not spin at full speed.
        if (!done())
            Sleep(5);
    }
    // Checks once more, so a result that arrives right at the deadline still counts.
    return done();
}

TEST_F(RuntimeLoader, CreatesTheEnvironmentThroughTheExportWithOurOptions)
{
    register_runtime(HKEY_CURRENT_USER, runtime(L"121.0.1.0"));
    auto loaded = load_runtime(search_);
    ASSERT_TRUE(loaded) << loaded.error().detail;
    // The loader loaded this library itself, so these exports read and steer the same state that
    // its environment calls change.
    auto state = vx::standin::symbol<VxStandinState>(loaded->module, "vx_standin_state");
    auto fail = vx::standin::symbol<VxStandinFailEnvironment>(loaded->module, "vx_standin_fail_environment");
    ASSERT_TRUE(state && fail);

    const fs::path data = folder_ / "data";
    for (HRESULT outcome : {S_OK, E_FAIL}) {
        // Sets the HRESULT that the next creation hands to the callback.
        fail(outcome);
        std::optional<HRESULT> result;
        ICoreWebView2Environment* environment = nullptr;
        auto* handler = EnvironmentCompleted::make(kIidEnvironmentCompletedHandler,
                                                   [&](HRESULT code, ICoreWebView2Environment* created) {
                                                       result = code;
                                                       environment = created;
                                                       return S_OK;
                                                   });
        // The call returns S_OK even when the outcome is E_FAIL, because the outcome arrives only
        // through the handler.
        ASSERT_EQ(create_environment(*loaded, data, handler), S_OK);
        // The runtime AddRefs the handler before keeping it, so the test can drop its own
        // reference before the callback runs.
        EnvironmentCompleted::drop(handler);
        ASSERT_TRUE(pump_until([&] { return result.has_value(); }));
        EXPECT_EQ(*result, outcome);
        // An environment pointer is passed only on success.
        EXPECT_EQ(environment != nullptr, outcome == S_OK);
    }
    // The state holds the values from the last call; both calls used the same folder and options.
    EXPECT_EQ(state()->user_data_folder, data.wstring());
    EXPECT_EQ(state()->kind, static_cast<int>(RuntimeKind::installed));
    EXPECT_TRUE(state()->had_options);
    EXPECT_EQ(state()->target_version, kMinimumRuntimeText);
}

TEST(UserDataFolder, LiesUnderTheLocalApplicationDataFolder)
{
    const fs::path local = fs::temp_directory_path() / "vx-local";
    SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
    // The folder is LOCALAPPDATA joined with the identifier given.
    EXPECT_EQ(user_data_folder("com.sarn.quintarello"), local / "com.sarn.quintarello");
    SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    // Computing the path does not create the folder.
    EXPECT_FALSE(fs::exists(local));
}

} // namespace
