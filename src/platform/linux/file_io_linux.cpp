#include "platform/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/descriptor_io.h"

namespace vx {

namespace {

std::string errno_text(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Opens `target` with `flags` and writes `bytes`; the first failure's error.
std::expected<void, std::string> write_opened(const fs::path& target, int flags, std::string_view bytes)
{
    int fd = ::open(target.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::unexpected(errno_text("open"));
    if (!posix::write_all(fd, bytes)) {
        std::string error = errno_text("write");
        (void)::close(fd);
        return std::unexpected(error);
    }
    if (::close(fd) != 0)
        return std::unexpected(errno_text("close"));
    return {};
}

} // namespace

std::expected<std::string, ReadFailure> read_regular_file_capped(const fs::path& path, std::size_t max_bytes)
{
    // Non-blocking, so that opening a pipe returns at once instead of
    // waiting for a writer; only a regular file is read after that.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::unexpected(errno == ENOENT ? ReadFailure::missing : ReadFailure::unreadable);
    auto fail = [fd](ReadFailure failure) {
        (void)::close(fd);
        return std::unexpected(failure);
    };
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return fail(ReadFailure::unreadable);
    if (!S_ISREG(st.st_mode))
        return fail(ReadFailure::not_regular);
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes)
        return fail(ReadFailure::too_large);
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    // The file may grow while it is read; the cap still holds.
    posix::ReadEnd end = posix::read_all(fd, text, max_bytes);
    (void)::close(fd);
    switch (end) {
    case posix::ReadEnd::whole:
        return text;
    case posix::ReadEnd::over_limit:
        return std::unexpected(ReadFailure::too_large);
    case posix::ReadEnd::failed:
        break;
    }
    return std::unexpected(ReadFailure::unreadable);
}

std::expected<void, std::string> write_file_atomic(const fs::path& target, std::string_view text)
{
    std::error_code ec;
    fs::path folder = target.parent_path();
    if (!folder.empty())
        fs::create_directories(folder, ec);
    fs::path tmp = json_tmp_path(target);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return std::unexpected(errno_text("open"));
    // A failed write leaves no temporary file behind. The error reported is
    // the first one; a temporary file that can't be deleted either is
    // overwritten by the next write.
    auto fail = [&](const char* what, bool open_fd) {
        std::string error = errno_text(what);
        if (open_fd)
            (void)::close(fd);
        (void)::unlink(tmp.c_str());
        return std::unexpected(error);
    };
    if (!posix::write_all(fd, text))
        return fail("write", true);
    // Without this a power loss after the rename can leave an empty file.
    if (::fsync(fd) != 0)
        return fail("fsync", true);
    if (::close(fd) != 0)
        return fail("close", false);
    if (::rename(tmp.c_str(), target.c_str()) != 0)
        return fail("rename", false);
    // The rename has happened; syncing the folder only hardens it further.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        (void)::close(dir);
    }
    return {};
}

std::expected<void, std::string> write_whole_file(const fs::path& target, std::string_view bytes)
{
    return write_opened(target, O_TRUNC, bytes);
}

std::expected<void, std::string> append_to_file(const fs::path& target, std::string_view bytes)
{
    return write_opened(target, O_APPEND, bytes);
}

std::expected<void, std::string> create_private_folder(const fs::path& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return {};
    fs::path parent = folder.parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(errno_text("mkdir"));
    if (!fs::is_directory(folder, ec))
        return std::unexpected("not a folder: " + folder.string());
    return {};
}

} // namespace vx
