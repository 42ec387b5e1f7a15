// The Windows installer under wine, in a prefix of its own, on a display of
// its own: a silent install for the user, the files, shortcut and entry it
// makes, the uninstaller that takes them away again but leaves the user's
// data, and an update over a running program: the real vornelix.exe, which
// quits when asked as its tray's Quit does or refuses in a strict focus
// session, and a test program that plays a version that does not know the
// request.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/windows_processes.h"

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kUninstallKey
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.sarn.quintarello";
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

fs::path known_folder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    fs::path out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
        out = path;
    CoTaskMemFree(path);
    return out;
}

fs::path install_dir()
{
    return known_folder(FOLDERID_LocalAppData) / "Programs" / "Vornelix";
}

fs::path shortcut()
{
    return known_folder(FOLDERID_Programs) / "Vornelix.lnk";
}

fs::path data_dir()
{
    return known_folder(FOLDERID_RoamingAppData) / "com.sarn.quintarello";
}

// The web view's own folder: its cache, not the user's data.
fs::path webview_dir()
{
    return known_folder(FOLDERID_LocalAppData) / "com.sarn.quintarello";
}

// A path of the build machine as this program sees it (wine maps "/" to Z:).
fs::path build_path(const char* unix_path)
{
    return fs::path(std::string("Z:") + unix_path);
}

std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::optional<std::wstring> registry_string(const wchar_t* key, const wchar_t* name)
{
    wchar_t value[2048];
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

bool registry_key_exists(const wchar_t* key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

void set_uninstall_value(const wchar_t* name, const std::wstring& value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, kUninstallKey, name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void set_run_value(const std::wstring& command)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Vornelix", REG_SZ, command.c_str(),
                    static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
}

struct Started {
    HANDLE process = nullptr;
    DWORD id = 0;
};

Started start(const fs::path& program, const std::wstring& args)
{
    std::wstring line = L"\"" + program.wstring() + L"\" " + args;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return {};
    CloseHandle(info.hThread);
    return {info.hProcess, info.dwProcessId};
}

// Runs `program` to its end; its exit code, or none when it could not start
// or did not end within two minutes.
std::optional<DWORD> run(const fs::path& program, const std::wstring& args)
{
    Started child = start(program, args);
    if (!child.process)
        return std::nullopt;
    std::optional<DWORD> code;
    if (WaitForSingleObject(child.process, 120'000) == WAIT_OBJECT_0) {
        DWORD exit_code = 0;
        GetExitCodeProcess(child.process, &exit_code);
        code = exit_code;
    }
    CloseHandle(child.process);
    return code;
}

template <class Done>
bool wait_until(Done done, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// The uninstaller runs a copy of itself from the temporary folder and ends
// at once; the copy's work is done when the program folder and the web
// view's folder are gone.
bool uninstall()
{
    if (run(install_dir() / "uninstall.exe", L"/S") != 0u)
        return false;
    return wait_until([] { return !fs::exists(install_dir()) && !fs::exists(webview_dir()); },
                      std::chrono::seconds(60));
}

// The version in the file's version resource: the numbers and the text.
std::pair<std::string, std::string> file_version(const fs::path& file)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, block.data()))
        return {};
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    std::string numbers;
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
        numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS))
            + "." + std::to_string(HIWORD(fixed->dwFileVersionLS)) + "."
            + std::to_string(LOWORD(fixed->dwFileVersionLS));
    wchar_t* text = nullptr;
    std::string product;
    if (VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\ProductVersion", reinterpret_cast<void**>(&text),
                       &length)
        && text)
        product = fs::path(text).string();
    return {numbers, product};
}

std::wstring shortcut_target(const fs::path& link)
{
    std::wstring target;
    IShellLinkW* shell_link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&shell_link))))
        return target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell_link->QueryInterface(IID_PPV_ARGS(&file)))) {
        wchar_t path[MAX_PATH] = L"";
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ))
            && SUCCEEDED(shell_link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)))
            target = path;
        file->Release();
    }
    shell_link->Release();
    return target;
}

// The test program's log: each start and each close it was asked for, by
// process id, in order.
struct LogLine {
    DWORD id = 0;
    std::string what; // "started" or "closed"
};

std::vector<LogLine> read_log(const fs::path& log)
{
    std::vector<LogLine> lines;
    std::istringstream text(read_all(log));
    for (std::string line; std::getline(text, line);)
        if (auto space = line.find(' '); space != std::string::npos)
            lines.push_back({static_cast<DWORD>(std::stoul(line.substr(0, space))), line.substr(space + 1)});
    return lines;
}

std::vector<DWORD> starts(const fs::path& log)
{
    std::vector<DWORD> ids;
    for (const LogLine& line : read_log(log))
        if (line.what == "started")
            ids.push_back(line.id);
    return ids;
}

bool closed_when_asked(const fs::path& log, DWORD id)
{
    for (const LogLine& line : read_log(log))
        if (line.id == id && line.what == "closed")
            return true;
    return false;
}

bool running(DWORD id)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process)
        return false;
    const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return alive;
}

// The installed vornelix.exe processes: the program, and its guardian in a
// strict session.
std::vector<DWORD> installed_processes()
{
    const fs::path exe = install_dir() / "vornelix.exe";
    return vx::test::processes_where([&](const PROCESSENTRY32W& entry) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process)
            return false;
        wchar_t path[MAX_PATH];
        DWORD size = MAX_PATH;
        const bool installed = QueryFullProcessImageNameW(process, 0, path, &size) && fs::path(path) == exe;
        CloseHandle(process);
        return installed;
    });
}

void end_installed_programs()
{
    vx::test::end_until_none_comes_back(installed_processes);
}

// A running program as the test started it, with its exit code and time.
struct Watched {
    HANDLE process = nullptr;

    explicit Watched(DWORD id) : process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id)) { }
    ~Watched()
    {
        if (process)
            CloseHandle(process);
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    bool ended(DWORD wait_ms = 0) const { return process && WaitForSingleObject(process, wait_ms) == WAIT_OBJECT_0; }
    DWORD exit_code() const
    {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process, &code);
        return code;
    }
    // When it ended, in the system's 100 ns units.
    std::uint64_t exit_time() const
    {
        FILETIME created{}, exited{}, kernel{}, user{};
        GetProcessTimes(process, &created, &exited, &kernel, &user);
        return (std::uint64_t(exited.dwHighDateTime) << 32) | exited.dwLowDateTime;
    }
};

std::uint64_t system_time_now()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (std::uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// The page's first call, as each of the program's documents posts it.
constexpr const wchar_t* kGetState = LR"({"id":1,"cmd":"get_state","args":{}})";
// Past the first-run screens, in strict mode, a focus session started.
constexpr const wchar_t* kStrictSession
    = LR"({"id":1,"cmd":"set_onboarded","args":{"done":true}})"
      L"\n"
      LR"({"id":2,"cmd":"set_strict_mode","args":{"enabled":true}})"
      L"\n"
      LR"({"id":3,"cmd":"start_session","args":{"pomodoro":false,"focusMin":25,"breakMin":5}})";

// A message box of process `id` (the installer's, whose own window is a
// dialog too): a dialog with the message's text control.
constexpr int kMessageBoxText = 0xFFFF;

HWND message_box_of(DWORD id)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"#32770", nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == id && IsWindowVisible(window) && GetDlgItem(window, kMessageBoxText))
            return window;
    }
    return nullptr;
}

std::wstring message_box_text(HWND box)
{
    wchar_t text[1024] = L"";
    GetDlgItemTextW(box, kMessageBoxText, text, 1024);
    return text;
}

class Installer : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Whatever an earlier run left in the prefix goes first.
        std::error_code ec;
        fs::remove_all(install_dir(), ec);
        fs::remove(shortcut(), ec);
        fs::remove_all(data_dir(), ec);
        fs::remove_all(webview_dir(), ec);
        RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Vornelix");
    }
    void TearDown() override
    {
        // Stand-ins the test started, or the installer did, are ended even
        // when the test failed: a program left running would keep the test
        // runner waiting on its output.
        for (DWORD id : starts(log_))
            vx::test::end_process(id);
        end_installed_programs();
        std::error_code ec;
        fs::remove(log_, ec);
        fs::remove(script_log_, ec);
        fs::remove(marker_, ec);
        CoUninitialize();
    }

    // Starts the installed program, whose page posts `page_messages` through
    // the stand-in web view; the stand-in logs the scripts the program runs,
    // and the program marks each get_state it answered. The installer's new
    // version runs with the same.
    Started start_installed(const wchar_t* page_messages)
    {
        SetEnvironmentVariableW(L"VX_STANDIN_PAGE_MESSAGE", page_messages);
        SetEnvironmentVariableW(L"VX_STANDIN_SCRIPT_LOG", script_log_.c_str());
        SetEnvironmentVariableW(L"VORNELIX_TEST_MARKER", marker_.c_str());
        return start(install_dir() / "vornelix.exe", L"");
    }
    // The installed program file with a byte added, so that a replaced one
    // shows.
    std::string mark_installed_program()
    {
        const fs::path exe = install_dir() / "vornelix.exe";
        std::ofstream(exe, std::ios::binary | std::ios::app) << '\0';
        return read_all(exe);
    }

    const fs::path installer_ = build_path(VX_INSTALLER);
    // The test program's starts and closes.
    const fs::path log_
        = fs::temp_directory_path() / ("vx-installer-" + std::to_string(GetCurrentProcessId()) + ".log");
    const fs::path script_log_
        = fs::temp_directory_path() / ("vx-installer-scripts-" + std::to_string(GetCurrentProcessId()) + ".log");
    const fs::path marker_
        = fs::temp_directory_path() / ("vx-installer-marker-" + std::to_string(GetCurrentProcessId()) + ".log");
};

TEST_F(Installer, InstallsForTheUserAndItsUninstallerLeavesOnlyTheData)
{
    const std::string settings = R"({"language":"en"})";
    write_file(data_dir() / "settings.json", settings);
    write_file(webview_dir() / "EBWebView" / "Default" / "Cache" / "data_0", "cache");

    ASSERT_EQ(run(installer_, L"/S"), 0u);

    const fs::path dir = install_dir();
    const fs::path exe = dir / "vornelix.exe";
    EXPECT_EQ(read_all(exe), read_all(build_path(VX_PROGRAM))) << "the installed program is the built one";
    EXPECT_TRUE(fs::exists(dir / "uninstall.exe"));
    EXPECT_EQ(file_version(exe), std::make_pair(std::string(VX_VERSION) + ".0", std::string(VX_VERSION)));

    ASSERT_TRUE(fs::exists(shortcut()));
    EXPECT_EQ(fs::path(shortcut_target(shortcut())), exe);

    const std::wstring version = fs::path(VX_VERSION).wstring();
    struct Field {
        const wchar_t* name;
        std::wstring value;
    };
    const Field fields[] = {
        {L"DisplayName", L"Vornelix"},
        {L"DisplayVersion", version},
        {L"Publisher", L"Sarn"},
        {L"DisplayIcon", exe.wstring() + L",0"},
        {L"InstallLocation", dir.wstring()},
        {L"UninstallString", L"\"" + (dir / "uninstall.exe").wstring() + L"\""},
        {L"QuietUninstallString", L"\"" + (dir / "uninstall.exe").wstring() + L"\" /S"},
    };
    for (const Field& field : fields)
        EXPECT_EQ(registry_string(kUninstallKey, field.name), field.value) << fs::path(field.name).string();

    // The program registered itself to start with Windows.
    set_run_value(L"\"" + exe.wstring() + L"\" --minimized");

    ASSERT_TRUE(uninstall()) << "the uninstaller did not remove the program folder";
    EXPECT_FALSE(fs::exists(shortcut()));
    EXPECT_FALSE(registry_key_exists(kUninstallKey));
    EXPECT_EQ(registry_string(kRunKey, L"Vornelix"), std::nullopt);
    EXPECT_EQ(read_all(data_dir() / "settings.json"), settings) << "the user's data stay";
    EXPECT_FALSE(fs::exists(webview_dir())) << "the web view's cache stays";
}

// A test program plays an installed version that does not know the quit
// request. With its window it is asked to close and closes; without one it
// can only be ended, after the installer's wait. Either way the installer
// then starts the new version, and a copy of the program in another folder
// is not the installed one and keeps running.
TEST_F(Installer, AnUpdateClosesAProgramThatDoesNotKnowTheQuitRequestAndStartsItsNewVersion)
{
    const fs::path test_installer = build_path(VX_TEST_PROGRAM_INSTALLER);
    SetEnvironmentVariableW(L"VX_STANDIN_LOG", log_.c_str());
    write_file(data_dir() / "settings.json", "{}");
    ASSERT_EQ(run(test_installer, L"/S"), 0u);
    const fs::path exe = install_dir() / "vornelix.exe";
    const fs::path other
        = fs::temp_directory_path() / ("vx-other-" + std::to_string(GetCurrentProcessId())) / "vornelix.exe";
    fs::create_directories(other.parent_path());
    fs::copy_file(exe, other, fs::copy_options::overwrite_existing);

    struct Case {
        const wchar_t* args;
        bool asked;
    };
    for (const Case& c : {Case{L"", true}, Case{L"--no-window", false}}) {
        SCOPED_TRACE(fs::path(c.args).string());
        const std::size_t before = starts(log_).size();
        Started old_version = start(exe, c.args);
        Started other_copy = start(other, L"--no-window");
        ASSERT_TRUE(old_version.process && other_copy.process);
        ASSERT_TRUE(wait_until([&] { return starts(log_).size() == before + 2; }, std::chrono::seconds(30)));

        ASSERT_EQ(run(test_installer, L"/S /P"), 0u);
        EXPECT_EQ(WaitForSingleObject(old_version.process, 0), WAIT_OBJECT_0) << "the old version still runs";
        EXPECT_EQ(closed_when_asked(log_, old_version.id), c.asked);
        EXPECT_TRUE(running(other_copy.id)) << "a copy in another folder was ended";
        ASSERT_TRUE(wait_until([&] { return starts(log_).size() == before + 3; }, std::chrono::seconds(30)))
            << "the new version was not started";
        const DWORD new_version = starts(log_).back();
        EXPECT_TRUE(running(new_version));
        EXPECT_EQ(read_all(data_dir() / "settings.json"), "{}");

        vx::test::end_process(new_version);
        vx::test::end_process(other_copy.id);
        CloseHandle(old_version.process);
        CloseHandle(other_copy.process);
    }
    EXPECT_TRUE(uninstall());
    std::error_code ec;
    fs::remove_all(other.parent_path(), ec);
}

// A program still starting answers the quit request "not ready": the
// installer asks again until it quits by itself, instead of taking it for an
// older version and ending it after its wait.
TEST_F(Installer, AProgramStillStartingIsAskedAgainUntilItQuits)
{
    const fs::path test_installer = build_path(VX_TEST_PROGRAM_INSTALLER);
    SetEnvironmentVariableW(L"VX_STANDIN_LOG", log_.c_str());
    ASSERT_EQ(run(test_installer, L"/S"), 0u);
    const std::size_t before = starts(log_).size();
    Started starting = start(install_dir() / "vornelix.exe", L"--ready-after-ms 1500");
    ASSERT_TRUE(starting.process);
    ASSERT_TRUE(wait_until([&] { return starts(log_).size() == before + 1; }, std::chrono::seconds(30)));

    ASSERT_EQ(run(test_installer, L"/S /P"), 0u);
    ASSERT_EQ(WaitForSingleObject(starting.process, 0), WAIT_OBJECT_0) << "the starting program still runs";
    DWORD code = 1;
    GetExitCodeProcess(starting.process, &code);
    EXPECT_EQ(code, 0u) << "it was ended instead of asked again";
    std::vector<std::string> said;
    for (const LogLine& line : read_log(log_))
        if (line.id == starting.id && line.what != "started")
            said.push_back(line.what);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "not ready");
    EXPECT_EQ(said.back(), "quits");

    ASSERT_TRUE(wait_until([&] { return starts(log_).size() == before + 2; }, std::chrono::seconds(30)))
        << "the new version was not started";
    vx::test::end_process(starts(log_).back());
    CloseHandle(starting.process);
    EXPECT_TRUE(uninstall());
}

// The real program quits as its tray's Quit does when the installer asks:
// on its own, at once, with its clean exit marked. The new version starts,
// and the uninstaller asks it the same way.
TEST_F(Installer, AnUpdateAsksTheRunningProgramToQuitAsItsTrayDoesAndStartsItsNewVersion)
{
    ASSERT_EQ(run(installer_, L"/S"), 0u);
    mark_installed_program();
    Started old_version = start_installed(kGetState);
    ASSERT_TRUE(old_version.process);
    Watched old_watch(old_version.id);
    CloseHandle(old_version.process);
    ASSERT_TRUE(wait_until([&] { return read_all(marker_).contains("get_state main"); }, std::chrono::seconds(60)))
        << "the program did not start";

    const std::uint64_t asked_at = system_time_now();
    ASSERT_EQ(run(installer_, L"/S /P"), 0u);
    ASSERT_TRUE(old_watch.ended());
    EXPECT_EQ(old_watch.exit_code(), 0u) << "the installer ended the program";
    const double took_s = double(old_watch.exit_time() - asked_at) / 1e7;
    std::printf("the program quit %.2f s after the installer started\n", took_s);
    EXPECT_LT(took_s, 3.0) << "the program took " << took_s << " s to quit";
    EXPECT_NE(read_all(data_dir() / "session.json").find(R"("cleanExit":true)"), std::string::npos)
        << read_all(data_dir() / "session.json");
    EXPECT_TRUE(read_all(install_dir() / "vornelix.exe") == read_all(build_path(VX_PROGRAM)))
        << "the program was not replaced";

    std::vector<DWORD> running_now;
    ASSERT_TRUE(wait_until([&] { return !(running_now = installed_processes()).empty(); }, std::chrono::seconds(30)))
        << "the new version was not started";
    Watched new_watch(running_now.front());
    ASSERT_TRUE(wait_until(
        [&] {
            const std::string marks = read_all(marker_);
            return marks.find("get_state main") != marks.rfind("get_state main");
        },
        std::chrono::seconds(60)))
        << "the new version did not start up";

    ASSERT_TRUE(uninstall());
    ASSERT_TRUE(new_watch.ended(10'000));
    EXPECT_EQ(new_watch.exit_code(), 0u) << "the uninstaller ended the program";
}

// In a strict focus session the program refuses to quit as its tray's Quit
// does: the installer and the uninstaller leave it running and change
// nothing, say why in the system's language, and end with code 2.
TEST_F(Installer, AProgramInAStrictFocusSessionIsNeitherClosedNorReplacedNorRemoved)
{
    ASSERT_EQ(run(installer_, L"/S"), 0u);
    const std::string marked = mark_installed_program();
    set_uninstall_value(L"DisplayVersion", L"0.0.1");
    const fs::path cache = webview_dir() / "EBWebView" / "Default" / "Cache" / "data_0";
    write_file(cache, "cache");
    Started program = start_installed(kStrictSession);
    ASSERT_TRUE(program.process);
    Watched watch(program.id);
    CloseHandle(program.process);
    ASSERT_TRUE(wait_until([&] { return read_all(script_log_).contains("window.__VX__.settle(3,true,"); },
                           std::chrono::seconds(60)))
        << "the session did not start: " << read_all(script_log_);

    const auto unchanged = [&] {
        EXPECT_FALSE(watch.ended(2000)) << "the program was closed";
        EXPECT_TRUE(read_all(install_dir() / "vornelix.exe") == marked) << "the program was replaced";
        EXPECT_EQ(registry_string(kUninstallKey, L"DisplayVersion"), std::wstring(L"0.0.1"));
        EXPECT_TRUE(fs::exists(shortcut()));
        EXPECT_TRUE(fs::exists(cache)) << "the web view's folder was removed under the running program";
    };
    EXPECT_EQ(run(installer_, L"/S"), 3u);
    unchanged();
    // The uninstaller in its own folder (as its copy runs), to see its code.
    EXPECT_EQ(run(install_dir() / "uninstall.exe", L"/S _?=" + install_dir().wstring()), 3u);
    unchanged();

    // Shown, its message is in the system's language: Turkish where the
    // test runs under a Turkish locale (VX_INSTALLER_LANGUAGE=tr), English
    // elsewhere.
    wchar_t language[8] = L"";
    GetEnvironmentVariableW(L"VX_INSTALLER_LANGUAGE", language, 8);
    const std::wstring expected = std::wstring(language) == L"tr"
        ? L"Quor oturumu sürerken Vornelix kapatılamaz; bu yüzden güncellenmedi. Oturum bitince kurulumu yeniden "
          L"çalıştırın."
        : L"Vornelix can't be closed during a focus session, so it was not updated. Run the installer again once the "
          L"session has ended.";
    Started passive = start(installer_, L"/P");
    ASSERT_TRUE(passive.process);
    HWND box = nullptr;
    EXPECT_TRUE(wait_until([&] { return (box = message_box_of(passive.id)) != nullptr; }, std::chrono::seconds(30)));
    if (box) {
        EXPECT_EQ(message_box_text(box), expected);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    DWORD code = 0;
    EXPECT_EQ(WaitForSingleObject(passive.process, 30'000), WAIT_OBJECT_0);
    GetExitCodeProcess(passive.process, &code);
    EXPECT_EQ(code, 3u);
    CloseHandle(passive.process);
    unchanged();
}

} // namespace
