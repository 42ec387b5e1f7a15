/*
 * Carries out the elevated install mode on Linux. run_install_package checks the three arguments,
 * opens the user's file without following links, and copies it into a fresh private folder while
 * hashing what it writes; only when that hash and the copy's declared version match the arguments
 * does the package tool get the copy, and the call waits for it. Descriptor and StagingFolder
 * close, unlink and remove what was opened or made on every return path, so no copy outlives the
 * call. install_package_failure turns the mode's exit codes into the user's text.
 */
#include "webview/updater/elevated_install.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/descriptor_io.h"
#include "platform/linux/spawn.h"
#include "platform/path_text.h"
#include "webview/updater/sha256.h"
#include "webview/updater/version.h"

namespace vx::updater {

namespace {

namespace fs = std::filesystem;

// Longer version texts are no release's.
constexpr std::size_t kMaxVersionLength = 128;

// Owns one descriptor and closes it when destroyed; -1 means none, so a caller that closes early
// sets fd to -1 to keep the destructor from closing it again.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) { }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The administrator's folder and the copy in it; both go when it does.
struct StagingFolder {
    fs::path folder;
    fs::path copy;
    explicit StagingFolder(fs::path made) : folder(std::move(made)) { }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    // The copy is unlinked before the folder because rmdir removes only an empty folder; copy
    // stays empty until the target file exists.
    ~StagingFolder()
    {
        if (!copy.empty())
            ::unlink(copy.c_str());
        if (!folder.empty())
            ::rmdir(folder.c_str());
    }
};

// Copies the open file into `to` while hashing what was written: the
// exit code when it fails, else the hex digest.
std::expected<std::string, int> copy_and_hash(int from, int to, std::size_t max_bytes)
{
    Sha256 hash;
    std::size_t total = 0;
    char buffer[1 << 16];
    // Read errors concern the user's file and count as a bad request, while write errors concern
    // the copy and count as not staged; EINTR just retries.
    for (;;) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::unexpected(kInstallPackageBadRequest);
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
        // The cap is checked on bytes actually read as well as on fstat's size, since the file can
        // grow after fstat; the chunk that crosses it is never written.
        if (total > max_bytes)
            return std::unexpected(kInstallPackageBadRequest);
        const std::string_view chunk(buffer, static_cast<std::size_t>(n));
        if (!posix::write_all(to, chunk))
            return std::unexpected(kInstallPackageNotStaged);
        hash.add(chunk);
    }
    // The digest is of exactly the bytes written to the copy, so the later comparison is about the
    // file the tool installs.
    return hash.hex_digest();
}

} // namespace

std::vector<std::string> install_package_arguments(const fs::path& file, std::string_view sha256_hex,
                                                   std::string_view version)
{
    return {std::string(kInstallPackageFlag), exact_path_text(file), std::string(sha256_hex), std::string(version)};
}

int run_install_package(const std::vector<std::string>& values, const ElevatedInstallSetup& setup)
{
    if (values.size() != 3)
        return kInstallPackageBadRequest;
    const fs::path file = path_from_text(values[0]);
    const std::string& digest = values[1];
    const std::string& version = values[2];
    // Every argument is checked before the file is opened: an absolute path, a SHA-256 hex digest,
    // and a version of at most 128 characters that parses.
    if (!file.is_absolute() || !is_sha256_hex(digest) || version.size() > kMaxVersionLength || !parse_version(version))
        return kInstallPackageBadRequest;

    // The user's file: a regular file itself, not what a link names, and
    // opened so that a pipe or a device can't hold the read.
    Descriptor source{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
    // The type and size come from the open descriptor, so they describe the file that was opened,
    // not whatever the path names afterwards.
    struct stat info{};
    if (source.fd < 0 || ::fstat(source.fd, &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<unsigned long long>(info.st_size) > setup.max_bytes)
        return kInstallPackageBadRequest;

    // mkdtemp fills in the six X's in place, which is why the name is a mutable std::string whose
    // data() is passed.
    std::string folder = (setup.staging_parent / "vornelix-install-XXXXXX").string();
    if (!::mkdtemp(folder.data())) // mode 0700, this process's own
        return kInstallPackageNotStaged;
    StagingFolder staged{folder};
    const fs::path copy = fs::path(folder) / package_file_name(version);
    // O_EXCL with O_NOFOLLOW makes the open fail on anything already at that name, a link
    // included, instead of writing through it.
    Descriptor target{::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (target.fd < 0)
        return kInstallPackageNotStaged;
    staged.copy = copy;
    auto copied = copy_and_hash(source.fd, target.fd, setup.max_bytes);
    if (!copied)
        return copied.error();
    // Closed and checked before anything reads the copy, so a failed final write shows as not
    // staged; exchange leaves -1 for the destructor.
    if (::close(std::exchange(target.fd, -1)) != 0)
        return kInstallPackageNotStaged;
    // An exact text comparison, so the digest argument must match hex_digest's form character for
    // character.
    if (*copied != digest)
        return kInstallPackageNotVerified;

    // The version is read from the copy, the same bytes that were hashed, not from the user's
    // file.
    auto declared = package_version(copy);
    if (!declared || *declared != version)
        return kInstallPackageWrongVersion;

    // The copy's path goes after the configured arguments, e.g. apt-get install -y --no-remove
    // followed by the copy's full path.
    std::vector<std::string> args = setup.tool_args;
    args.push_back(copy.string());
    auto child = linux_spawn::start(setup.tool, args, linux_spawn::Detach::no);
    if (!child)
        return kInstallPackageToolFailed;
    auto code = linux_spawn::wait_exit(*child);
    // A failed wait and a non-zero exit both give the tool-failed code.
    return code && *code == 0 ? kInstallPackageDone : kInstallPackageToolFailed;
}

std::string install_package_failure(int code)
{
    switch (code) {
    case kInstallPackageBadRequest:
        return "the package file could not be read for the installation";
    case kInstallPackageNotVerified:
        return "the package file was changed after it was verified; nothing was installed";
    case kInstallPackageWrongVersion:
        return "the package to install does not declare the update's version; nothing was installed";
    case kInstallPackageNotStaged:
        return "the package could not be copied to a folder only the administrator can change";
    case kInstallPackageToolFailed:
        return "the package tool could not install the package";
    // Codes outside the mode's own, such as pkexec's 126 or 127, are reported by number.
    default:
        return "the installation ended with exit code " + std::to_string(code);
    }
}

} // namespace vx::updater
