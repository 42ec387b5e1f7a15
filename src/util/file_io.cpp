/*
 * Reads whole files under a byte cap, writes files through a temporary sibling that is synced and
 * renamed over the target, and moves unusable files aside under a ".broken" suffix. The read and
 * the write each have a Windows body and a POSIX body, and both report failures as values rather
 * than exceptions. json_tmp_path names the temporary file that write_file_atomic fills and then
 * either renames or deletes, and keep_aside_and_report builds on keep_aside_as_broken.
 */
#include "util/file_io.h"

#include <cstdio>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vx {

fs::path json_tmp_path(const fs::path& target)
{
    std::string name = target.filename().string();
    auto dot = name.rfind('.');
    // Worked names: settings.json gives settings.json.tmp, a.b.c gives a.b.json.tmp, and a name
    // with no dot or only a leading one, such as .env, gets .json.tmp appended.
    if (dot == std::string::npos || dot == 0)
        name += ".json.tmp";
    else
        name = name.substr(0, dot + 1) + "json.tmp";
    return target.parent_path() / name;
}

std::string_view read_failure_text(ReadFailure failure)
{
    switch (failure) {
    case ReadFailure::missing:
        return "missing";
    case ReadFailure::not_regular:
        return "not a regular file";
    case ReadFailure::too_large:
        return "too large";
    case ReadFailure::unreadable:
        return "cannot be read";
    }
    // Reached only by a value outside the four enumerators.
    return "cannot be read";
}

#ifdef _WIN32

std::expected<std::string, ReadFailure> read_regular_file_capped(const fs::path& path, std::size_t max_bytes)
{
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    // Tested before ec, so a path that does not exist is reported as missing rather than
    // unreadable.
    if (status.type() == fs::file_type::not_found)
        return std::unexpected(ReadFailure::missing);
    if (ec)
        return std::unexpected(ReadFailure::unreadable);
    if (status.type() != fs::file_type::regular)
        return std::unexpected(ReadFailure::not_regular);
    auto size = fs::file_size(path, ec);
    if (ec)
        return std::unexpected(ReadFailure::unreadable);
    if (size > max_bytes)
        return std::unexpected(ReadFailure::too_large);
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::unexpected(ReadFailure::unreadable);
        std::string text(static_cast<std::size_t>(size), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file that shrank after its size was read yields fewer bytes, and the string is cut to
        // what arrived.
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (in.bad())
            return std::unexpected(ReadFailure::unreadable);
        // A file that grew since its size was read is cut off, never read on
        // without end.
        if (in.peek() != std::ifstream::traits_type::eof())
            return std::unexpected(ReadFailure::too_large);
        return text;
    } catch (const std::exception&) {
        return std::unexpected(ReadFailure::unreadable);
    }
}

#else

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
    // fstat runs on the opened descriptor, so the size and type belong to the object actually
    // read, not to whatever the path names later.
    if (::fstat(fd, &st) != 0)
        return fail(ReadFailure::unreadable);
    if (!S_ISREG(st.st_mode))
        return fail(ReadFailure::not_regular);
    // A negative size is refused before the cast, which would otherwise turn it into a huge
    // unsigned count.
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes)
        return fail(ReadFailure::too_large);
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(ReadFailure::unreadable);
        if (n == 0)
            break;
        // The file may grow while it is read; the cap still holds.
        if (text.size() + static_cast<std::size_t>(n) > max_bytes)
            return fail(ReadFailure::too_large);
        text.append(buffer, static_cast<std::size_t>(n));
    }
    (void)::close(fd);
    return text;
}

#endif

std::optional<std::string> read_whole_file(const fs::path& path, std::size_t max_bytes)
{
    // The same read, with the reason for a failure dropped.
    auto text = read_regular_file_capped(path, max_bytes);
    if (!text)
        return std::nullopt;
    return std::move(*text);
}

#ifdef _WIN32

static std::string last_error_text(const char* what)
{
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

std::expected<void, std::string> write_file_atomic(const fs::path& target, std::string_view text)
{
    std::error_code ec;
    // Errors here are ignored; a missing folder surfaces as the create failure below.
    fs::create_directories(target.parent_path(), ec);
    fs::path tmp = json_tmp_path(target);
    // Share mode 0 keeps other openers out of the temporary file while it is written, and
    // CREATE_ALWAYS truncates one left over from an earlier failed write.
    HANDLE file = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::unexpected(last_error_text("create"));
    const char* data = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (ok && left > 0) {
        // WriteFile takes a DWORD length, so larger texts go in slices of at most 1 GiB; a write
        // of zero bytes counts as a failure, so the loop cannot spin.
        DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        ok = WriteFile(file, data, chunk, &written, nullptr) && written > 0;
        data += written;
        left -= written;
    }
    ok = ok && FlushFileBuffers(file);
    // The text is taken before CloseHandle, which may overwrite the thread's last error.
    std::string error = ok ? std::string() : last_error_text("write");
    CloseHandle(file);
    // MOVEFILE_WRITE_THROUGH returns only after the move is on disk.
    if (ok && !MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = last_error_text("rename");
    }
    if (!ok) {
        // The error above is the one to report; a temporary file that can't
        // be deleted either is overwritten by the next write.
        (void)DeleteFileW(tmp.c_str());
        return std::unexpected(error);
    }
    return {};
}

#else

static std::string errno_text(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

std::expected<void, std::string> write_file_atomic(const fs::path& target, std::string_view text)
{
    std::error_code ec;
    fs::path folder = target.parent_path();
    if (!folder.empty())
        fs::create_directories(folder, ec);
    fs::path tmp = json_tmp_path(target);
    // O_NOFOLLOW makes the open fail if the temporary path is a symbolic link; the mode 0644 is
    // further narrowed by the umask.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return std::unexpected(errno_text("open"));
    // A failed write leaves no temporary file behind. The error reported is
    // the first one; a temporary file that can't be deleted either is
    // overwritten by the next write.
    auto fail = [&](const char* what, bool open_fd) {
        // errno is formatted first, before close and unlink can change it.
        std::string error = errno_text(what);
        if (open_fd)
            (void)::close(fd);
        (void)::unlink(tmp.c_str());
        return std::unexpected(error);
    };
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("write", true);
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Without this a power loss after the rename can leave an empty file.
    if (::fsync(fd) != 0)
        return fail("fsync", true);
    // The failure path is told not to close the descriptor a second time.
    if (::close(fd) != 0)
        return fail("close", false);
    // rename replaces the target in one step, so readers see either the old file or the new one.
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

#endif

bool keep_aside_as_broken(const fs::path& path)
{
    fs::path aside = path;
    aside += ".broken";
    std::error_code ec;
    // For example, settings.json is moved to settings.json.broken.
    fs::rename(path, aside, ec);
    if (ec) {
        // Windows refuses to rename over an existing file, and no system
        // renames over a folder that holds something: an older ".broken"
        // goes first (a folder only when it is empty).
        fs::remove(aside, ec);
        fs::rename(path, aside, ec);
    }
    // True only when one of the two renames succeeded.
    return !ec;
}

void keep_aside_and_report(const fs::path& path, std::string_view why)
{
    std::string name = path.filename().string();
    // %.*s prints why with its length, since a string_view need not end in a null byte.
    if (keep_aside_as_broken(path))
        std::fprintf(stderr, "%s kullanılamadı (%.*s); %s.broken olarak kenara alındı, varsayılanlarla başlanıyor\n",
                     name.c_str(), int(why.size()), why.data(), name.c_str());
    else
        std::fprintf(stderr, "%s kullanılamadı (%.*s) ve kenara alınamadı; varsayılanlarla başlanıyor\n", name.c_str(),
                     int(why.size()), why.data());
}

std::expected<void, std::string> create_private_folder(const fs::path& folder)
{
    std::error_code ec;
    // An existing folder is accepted as it is; its permissions are not changed.
    if (fs::is_directory(folder, ec))
        return {};
    fs::path parent = folder.parent_path();
    // Only the last folder is made owner-only; parents get default permissions, and their errors
    // are left to the creation step.
    if (!parent.empty())
        fs::create_directories(parent, ec);
#ifdef _WIN32
    fs::create_directory(folder, ec);
    // Another process may have made the folder in between; it counts as success if a folder is
    // there.
    if (ec && !fs::is_directory(folder))
        return std::unexpected(ec.message());
#else
    // Mode 0700 gives only the owner access, and the umask can only remove bits. EEXIST is
    // tolerated, and the check after it refuses a file already at that path.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(errno_text("mkdir"));
    if (!fs::is_directory(folder, ec))
        return std::unexpected("not a folder: " + folder.string());
#endif
    return {};
}

} // namespace vx
