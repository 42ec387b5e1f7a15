/*
 * Creates, reads and replaces small files on Linux with care over who can see them and what sits
 * at their path. Private temporary files go in a fresh 0700 folder. Reads open without blocking
 * and accept only regular files within a size cap. Replacement writes a synced sibling temporary
 * carrying the old mode and owner, renames it over the target, and rewrites the file in place when
 * a new file or a rename is refused. lock_for_update holds an exclusive flock on the target's
 * folder until the UpdateLock is destroyed.
 */
#include "platform/private_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/descriptor_io.h"

namespace vx {

namespace {

std::string error_text(int err)
{
    return std::strerror(err);
}

// $XDG_RUNTIME_DIR when it is a folder of ours that nobody else can write.
std::optional<std::filesystem::path> user_only_folder()
{
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return std::nullopt;
    struct stat st{};
    // lstat refuses a link. The folder must be a real directory owned by the effective user, with
    // no group or other permission bits.
    if (::lstat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0077) != 0)
        return std::nullopt;
    return std::filesystem::path(runtime);
}

} // namespace

std::expected<std::filesystem::path, std::string> write_private_temp_file(std::string_view name, std::string_view bytes,
                                                                          const std::filesystem::path& parent)
{
    // The name must be a single component, so the file cannot land outside the new folder.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return std::unexpected("not a file name: " + std::string(name));
    std::filesystem::path base = parent;
    if (base.empty()) {
        if (auto own = user_only_folder()) {
            base = *own;
        } else {
            std::error_code ec;
            base = std::filesystem::temp_directory_path(ec);
            if (ec)
                return std::unexpected(ec.message());
        }
    }
    std::string folder = (base / "vornelix-XXXXXX").string();
    // mkdtemp fills in the X's inside folder's own buffer, which then names the created folder.
    if (!::mkdtemp(folder.data())) // mode 0700
        return std::unexpected("can't create a private folder in " + base.string() + ": " + error_text(errno));
    const std::filesystem::path file = std::filesystem::path(folder) / name;
    // O_EXCL with O_NOFOLLOW: never an existing file, never a link.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The freshly made folder is removed, so a failed creation leaves nothing behind.
    if (fd < 0) {
        std::string error = "can't create " + file.string() + ": " + error_text(errno);
        ::rmdir(folder.c_str());
        return std::unexpected(error);
    }
    bool ok = posix::write_all(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close can change it. A close error is reported only when the write and
    // fsync succeeded.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        remove_private_temp_file(file);
        return std::unexpected("can't write " + file.string() + ": " + error_text(err));
    }
    return file;
}

// rmdir succeeds only on an empty folder, so the folder goes only when the file was its last
// entry.
void remove_private_temp_file(const std::filesystem::path& file)
{
    ::unlink(file.c_str());
    ::rmdir(file.parent_path().c_str());
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes)
{
    // O_NOFOLLOW refuses a symbolic link at the final component, unlike read_file_state below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st{};
    std::string text;
    // The size is checked before reading, and read_all checks it again, so a file growing past
    // max_bytes still fails.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) <= max_bytes
        && posix::read_all(fd, text, max_bytes) == posix::ReadEnd::whole;
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return text;
}

FileRead read_file_state(const std::filesystem::path& path)
{
    FileRead result;
    // Non-blocking, so that a pipe at the path can't hold the reader; only a
    // regular file of a sane size is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.state = errno == ENOENT ? ReadState::missing : ReadState::unreadable;
        return result;
    }
    struct stat st{};
    // kMaxSystemFileBytes bounds both the announced size and the bytes read_all takes.
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxSystemFileBytes;
    result.state = regular
            && posix::read_all(fd, result.text, static_cast<std::size_t>(kMaxSystemFileBytes)) == posix::ReadEnd::whole
        ? ReadState::ok
        : ReadState::unreadable;
    ::close(fd);
    // A failed read never hands back partial text.
    if (result.state != ReadState::ok)
        result.text.clear();
    return result;
}

namespace {

std::expected<void, std::string> write_in_place(const std::filesystem::path& path, std::string_view text)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(error_text(errno));
    // The truncation follows the write, so a shorter text leaves no tail of the old content.
    // During the write, the file briefly holds a mix of old and new text.
    bool ok = posix::write_all(fd, text) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (!ok)
        return std::unexpected(error_text(err));
    return {};
}

// The folder refuses a new file, although the existing file may still be writable.
bool cannot_take_new_file(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

bool cannot_be_replaced(int err)
{
    return err == EBUSY || err == EXDEV;
}

} // namespace

namespace {

// The file a link at `requested` points to; `requested` itself when missing.
std::filesystem::path resolved(const std::filesystem::path& requested)
{
    std::error_code ec;
    std::filesystem::path path = std::filesystem::canonical(requested, ec);
    // Any failure of canonical, such as a missing file, leaves the requested path as given.
    return ec ? requested : path;
}

constexpr std::string_view kReplacementMark = ".vornelix-";

} // namespace

UpdateLock::~UpdateLock()
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_)); // closing releases the lock
}

std::expected<UpdateLock, std::string> lock_for_update(const std::filesystem::path& requested)
{
    std::filesystem::path folder = resolved(requested).parent_path();
    // The lock is taken on the folder rather than on the file, so it stays valid when
    // replace_file_content's rename swaps the file for a new one.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(error_text(errno));
    // Blocks until the exclusive lock is free, retrying when a signal interrupts the wait.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        int err = errno;
        ::close(fd);
        return std::unexpected(error_text(err));
    }
    return UpdateLock(fd);
}

void remove_stale_replacements(const std::filesystem::path& requested)
{
    std::filesystem::path path = resolved(requested);
    // Leftovers of replace_file_content are named by the resolved file's name, then
    // kReplacementMark, then mkostemp's six characters.
    std::string prefix = path.filename().string() + std::string(kReplacementMark);
    std::error_code ec;
    std::filesystem::directory_iterator it(path.parent_path(), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // mkostemp's six characters, nothing more: never a file of anyone else.
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix))
            continue;
        // Only a tail that is all letters and digits qualifies. Only a regular file is deleted,
        // and lstat means a link never is.
        bool alnum = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                                 [](unsigned char c) { return std::isalnum(c) != 0; });
        struct stat st{};
        if (alnum && ::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(it->path().c_str());
    }
}

std::expected<void, std::string> replace_file_content(const std::filesystem::path& requested, std::string_view text)
{
    // Resolving first means a link's target gets the new content while the link itself stays in
    // place.
    std::filesystem::path path = resolved(requested); // missing: created below

    struct stat old{};
    bool existed = ::stat(path.c_str(), &old) == 0;

    std::string temp = path.string() + std::string(kReplacementMark) + "XXXXXX";
    // The temporary sits beside the target, so the rename below stays in one folder.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        // When the folder refuses a new file but the file exists, its content is rewritten in
        // place instead.
        if (existed && cannot_take_new_file(err))
            return write_in_place(path, text);
        return std::unexpected(error_text(err));
    }
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits. A
    // new file gets 0644.
    mode_t mode = existed ? (old.st_mode & 07777) : 0644;
    bool ok = posix::write_all(fd, text) && ::fchmod(fd, mode) == 0;
    if (ok && existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        // Best effort: the text and mode are what matter; the owner stays ours
        // when it cannot be given back.
        (void)::fchown(fd, old.st_uid, old.st_gid);
    // The data reaches the disk before the rename, so the target never names an unwritten file.
    ok = ok && ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(temp.c_str());
        return std::unexpected(error_text(err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        // A target that cannot be renamed over, because it is busy or on another device, is
        // rewritten in place.
        if (existed && cannot_be_replaced(err))
            return write_in_place(path, text);
        return std::unexpected(error_text(err));
    }
    // The rename reaches the disk with the folder.
    int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // The rename is done; a failed folder sync only weakens its durability.
        (void)::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace vx
