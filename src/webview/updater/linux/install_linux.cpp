#include "webview/updater/install.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/elevation.h"
#include "platform/linux/spawn.h"
#include "webview/updater/elevated_install.h"
#include "webview/updater/sha256.h"

namespace vx::updater {

namespace {

namespace fs = std::filesystem;

std::string system_error(std::string_view what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

fs::path canonical_or_same(const fs::path& path)
{
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? path : canonical;
}

// Whether an installed package holds `file`, asked of the package tool.
bool package_holds(const fs::path& database, const fs::path& file)
{
    auto child = linux_spawn::start(
        "/usr/bin/dpkg-query", {"--admindir=" + database.string(), "--search", file.string()}, linux_spawn::Detach::no);
    if (!child)
        return false;
    auto code = linux_spawn::wait_exit(*child);
    return code && *code == 0;
}

} // namespace

PackageInstaller system_package_installer()
{
    PackageInstaller installer;
    std::error_code ec;
    installer.running_executable = fs::read_symlink("/proc/self/exe", ec);
    // The administrator's step takes only an absolute path.
    const char* tmp = std::getenv("TMPDIR");
    installer.temp_dir = tmp && fs::path(tmp).is_absolute() ? fs::path(tmp) : fs::path("/tmp");
    return installer;
}

std::expected<void, std::string> check_runs_from_package(const PackageInstaller& installer)
{
    const fs::path running = canonical_or_same(installer.running_executable);
    if (running != canonical_or_same(installer.installed_executable)
        || !package_holds(installer.package_database, installer.installed_executable))
        return std::unexpected("This copy of the program (" + installer.running_executable.string()
                               + ") was not installed from its package, so it can't install updates;"
                                 " install the new version's package instead");
    return {};
}

std::expected<std::string, std::string> package_version(const fs::path& package)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::unexpected(system_error("can't read the package"));
    auto child = linux_spawn::start("/usr/bin/dpkg-deb", {"--field", package.string(), "Version"},
                                    linux_spawn::Detach::no, linux_spawn::Search::exact_path, -1, out[1]);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    // Read to the end so the tool never waits on a full pipe; a version is
    // one short line, and only so much is kept.
    while (child) {
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (text.size() <= 1024)
            text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (!child)
        return std::unexpected("dpkg-deb could not be started: " + child.error());
    auto code = linux_spawn::wait_exit(*child);
    if (!code)
        return std::unexpected(code.error());
    if (*code != 0)
        return std::unexpected("dpkg-deb can't read the package (exit code " + std::to_string(*code) + ")");
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    if (text.empty() || text.size() > 1024 || text.find('\n') != std::string::npos)
        return std::unexpected(std::string("the package declares no single version"));
    return text;
}

std::expected<StagedFile, std::string> install_package(const PackageInstaller& installer, const StagedPackage& package)
{
    // The elevated step installs its own copy of the file only when it has
    // the verified bytes and declares the feed's version.
    auto code = installer.elevate(installer.installed_executable,
                                  install_package_arguments(package.file, sha256_hex(package.bytes), package.version));
    if (!code)
        return std::unexpected("the installation could not be started: " + code.error());
    if (*code == kElevationDeclined)
        return std::unexpected(std::string("the administrator's approval for the installation was not given"));
    if (*code == kElevationNoAgent)
        return std::unexpected(
            std::string("no one could be asked for the administrator's approval: no authentication agent runs"));
    if (*code != kInstallPackageDone)
        return std::unexpected(install_package_failure(*code));
    return StagedFile::done_with;
}

void remove_leftover_packages(const PackageInstaller&) { }

std::expected<void, std::string> start_installed_program(const PackageInstaller& installer)
{
    // The same process goes on as the new version. Nothing of the old one
    // may stay open in it (the single-instance socket, the bridge's
    // listening ports), so that the new one can take them over; and it
    // starts with every signal deliverable, whichever thread asked.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
            const int fd = std::atoi(entry.path().filename().c_str());
            if (fd > 2)
                ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    sigset_t all;
    sigemptyset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGCHLD, SIG_DFL);
    const std::string program = installer.installed_executable.string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    return std::unexpected(system_error("the new version could not be started"));
}

} // namespace vx::updater
