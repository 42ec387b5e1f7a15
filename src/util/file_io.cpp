#include "util/file_io.h"

#include <cstdio>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vx {

fs::path json_tmp_path(const fs::path& target)
{
    std::string name = target.filename().string();
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        name += ".json.tmp";
    else
        name = name.substr(0, dot + 1) + "json.tmp";
    return target.parent_path() / name;
}

std::optional<std::string> read_whole_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    std::error_code ec;
    if (auto size = fs::file_size(path, ec); !ec)
        text.reserve(static_cast<std::size_t>(size));
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return text;
}

#ifdef _WIN32

static std::string last_error_text(const char* what)
{
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

std::expected<void, std::string> write_file_atomic(const fs::path& target, std::string_view text)
{
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::path tmp = json_tmp_path(target);
    HANDLE file = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::unexpected(last_error_text("create"));
    const char* data = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (ok && left > 0) {
        DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        ok = WriteFile(file, data, chunk, &written, nullptr) && written > 0;
        data += written;
        left -= written;
    }
    ok = ok && FlushFileBuffers(file);
    std::string error = ok ? std::string() : last_error_text("write");
    CloseHandle(file);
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

#endif

void keep_aside_as_broken(const fs::path& path)
{
    fs::path aside = path;
    aside += ".broken";
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        // Windows refuses to rename over an existing file.
        fs::remove(aside, ec);
        fs::rename(path, aside, ec);
    }
}

} // namespace vx
