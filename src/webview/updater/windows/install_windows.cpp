/*
 * Installs packages on Windows. An update is allowed only when the running executable is the same
 * file as the one under the InstallLocation the installer registered, compared by volume serial
 * and file index. The package's version is read from its ProductVersion resource, and the
 * installer is started detached and left to replace and restart the program.
 * remove_leftover_packages runs when the updater starts and deletes staged installers that other
 * processes left in private temp folders, once nothing holds them.
 */
#include "webview/updater/install.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/process_control.h"
#include "platform/windows/error_text.h"
#include "platform/windows/registry.h"
#include "platform/windows/win_spawn.h"
#include "platform/windows/win_text.h"

namespace vx::updater {

namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kInstalledProgram = L"vornelix.exe";

// Which file a path names, whatever its letter case, short names or links.
struct FileIdentity {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> identity_of(const fs::path& path)
{
    // Asks only for attribute access with full sharing, so the file can be opened while it runs or
    // is held open by others; the handle is closed before returning.
    HANDLE file
        = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    // Volume serial plus the 64-bit file index name one file on a volume, so a short-name path and
    // its long form give equal identities.
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The installed copy's program, from the folder the installer noted.
std::optional<fs::path> installed_program(const std::wstring& uninstall_key)
{
    // Read from HKEY_CURRENT_USER; a missing key, a missing value or an empty folder all give
    // none, which makes the running copy count as not installed.
    auto key = RegistryKey::open(HKEY_CURRENT_USER, uninstall_key);
    if (!key)
        return std::nullopt;
    auto folder = key->text(L"InstallLocation");
    if (!folder || folder->empty())
        return std::nullopt;
    return fs::path(utf16_from_utf8(*folder)) / kInstalledProgram;
}

// A private folder's name as write_private_temp_file makes it:
// "vornelix-", the process id, "-", a random part of lower-case hex; and
// not one of this process, which may be staging an installer right now.
bool is_earlier_private_folder_name(std::wstring_view name)
{
    constexpr std::wstring_view prefix = L"vornelix-";
    if (!name.starts_with(prefix))
        return false;
    name.remove_prefix(prefix.size());
    const auto dash = name.find(L'-');
    // A dash at position 0 means an empty process-id part.
    if (dash == 0 || dash == std::wstring_view::npos)
        return false;
    const std::wstring_view pid = name.substr(0, dash);
    const std::wstring_view random = name.substr(dash + 1);
    auto all = [](std::wstring_view text, auto accept) { return std::all_of(text.begin(), text.end(), accept); };
    // At most 10 digits, which covers every 32-bit process id; e.g. the prefix followed by
    // "4120-9f3ac0" is accepted unless this process's id is 4120.
    return pid.size() <= 10 && all(pid, [](wchar_t c) { return c >= L'0' && c <= L'9'; })
        && pid != std::to_wstring(GetCurrentProcessId()) && !random.empty() && random.size() <= 20
        && all(random, [](wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); });
}

bool is_staged_installer_name(const std::wstring& name)
{
    const std::wstring prefix = utf16_from_utf8(kPackageFilePrefix);
    const std::wstring suffix = utf16_from_utf8(kPackageFileSuffix);
    // Strictly longer, so a name made of the prefix and suffix alone, with no version between
    // them, is refused.
    return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix);
}

// The one staged installer that `folder` holds, and nothing else; none
// when it holds anything more, anything less or something else.
std::optional<fs::path> only_staged_installer(const fs::path& folder)
{
    std::error_code ec;
    std::optional<fs::path> installer;
    // symlink_status does not follow links, so a link counts as not regular and refuses the
    // folder; a second entry or an iteration error also gives none, and an empty folder gives none
    // because installer was never set.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (ec || installer || status.type() != fs::file_type::regular
            || !is_staged_installer_name(it->path().filename().wstring()))
            return std::nullopt;
        installer = it->path();
    }
    return ec ? std::nullopt : installer;
}

} // namespace

PackageInstaller system_package_installer()
{
    PackageInstaller installer;
    // When the running path can't be found, running_executable stays empty and
    // check_runs_from_package later refuses.
    if (auto running = make_process_control()->current_exe())
        installer.running_executable = *running;
    return installer;
}

std::expected<void, std::string> check_runs_from_package(const PackageInstaller& installer)
{
    auto installed = installed_program(installer.uninstall_key);
    auto running = identity_of(installer.running_executable);
    // Comparing the optional identity of the installed path with the running one also refuses when
    // the installed file is missing.
    if (!installed || !running || identity_of(*installed) != running)
        return std::unexpected("This copy of the program (" + utf8_from_utf16(installer.running_executable.native())
                               + ") was not installed by its installer, so it can't install updates;"
                                 " run the new version's installer instead");
    return {};
}

std::expected<std::string, std::string> package_version(const fs::path& package)
{
    DWORD ignored = 0;
    // A size of 0 is how the call signals failure, e.g. for a file without a version resource.
    const DWORD size = GetFileVersionInfoSizeW(package.c_str(), &ignored);
    if (size == 0)
        return std::unexpected(win::last_error_text("reading the installer's version resource"));
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(package.c_str(), 0, size, data.data()))
        return std::unexpected(win::last_error_text("reading the installer's version resource"));
    struct Translation {
        WORD language;
        WORD code_page;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    // Only the first listed language is used for the string lookup.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length)
        || length < sizeof(Translation))
        return std::unexpected(std::string("the installer's version resource names no language"));
    wchar_t name[64];
    // Builds the key from the language and code page as four lower-case hex digits each, e.g.
    // 0x0409 and 0x04b0 give "040904b0".
    std::swprintf(name, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translation->language,
                  translation->code_page);
    wchar_t* value = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(data.data(), name, reinterpret_cast<void**>(&value), &chars) || !value || chars == 0)
        return std::unexpected(std::string("the installer declares no version"));
    std::string version = utf8_from_utf16_buffer(value, chars);
    if (version.empty())
        return std::unexpected(std::string("the installer declares no version"));
    return version;
}

std::expected<StagedFile, std::string> install_package(const PackageInstaller& installer, const StagedPackage& package)
{
    auto started = win::start(package.file, installer.installer_args, win::Detach::yes);
    if (!started)
        return std::unexpected("the installer could not be started: " + started.error());
    // in_use keeps the staged file: the detached installer runs from it, and
    // remove_leftover_packages deletes it on a later start.
    return StagedFile::in_use;
}

void remove_leftover_packages(const PackageInstaller& installer)
{
    std::error_code ec;
    // An empty temp_dir means the system temp folder; a failure to find or list it ends the sweep
    // silently.
    const fs::path temp = installer.temp_dir.empty() ? fs::temp_directory_path(ec) : installer.temp_dir;
    if (ec)
        return;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code status_error;
        const DWORD attributes = GetFileAttributesW(it->path().c_str());
        // Links and reparse points such as junctions are skipped, so the sweep does not follow
        // them out of the temp folder.
        if (it->symlink_status(status_error).type() != fs::file_type::directory || attributes == INVALID_FILE_ATTRIBUTES
            || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
            || !is_earlier_private_folder_name(it->path().filename().wstring()))
            continue;
        auto staged = only_staged_installer(it->path());
        // An installer that still runs can't be deleted: its folder waits.
        if (staged && DeleteFileW(staged->c_str()))
            RemoveDirectoryW(it->path().c_str());
    }
}

// Nothing to start: on Windows the installer replaces and restarts the program itself.
std::expected<void, std::string> start_installed_program(const PackageInstaller&)
{
    return {};
}

} // namespace vx::updater
