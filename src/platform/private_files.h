#pragma once
// File operations with care for who else can reach the file: private
// request files in the temporary folder, and system files replaced whole.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vx {

// Writes `bytes` to a new file named `name`, alone in a new folder that only
// this user can enter, both created exclusively (never over an existing
// file or link); the file is readable only by this user and, on Windows, by
// the administrators (the elevated copy that reads a request). The folder
// is made in `parent`; when that is empty, in a folder only this user can
// write when the system has one, else in the temporary folder. The file's
// path, or the error text.
std::expected<std::filesystem::path, std::string> write_private_temp_file(std::string_view name, std::string_view bytes,
                                                                          const std::filesystem::path& parent = {});

// Removes a file that write_private_temp_file made, and its folder.
void remove_private_temp_file(const std::filesystem::path& file);

// The whole content of a regular file of at most `max_bytes`, not following
// a link at the path; none for anything else or on a read error.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

enum class ReadState { ok, missing, unreadable };
struct FileRead {
    ReadState state = ReadState::missing;
    std::string text;
};
// The largest system file read_file_state reads (hosts files with long
// block lists run to tens of megabytes).
inline constexpr long long kMaxSystemFileBytes = 256LL << 20;

// Reads a regular file whole, telling a missing file from one that can't be
// read; a folder, a pipe, a device or a file over kMaxSystemFileBytes can't.
FileRead read_file_state(const std::filesystem::path& path);

// Held by a writer of a shared system file while it reads, changes and
// writes it, so that two writers never interleave. Released when destroyed.
class UpdateLock {
public:
    // A descriptor on Linux, a HANDLE on Windows; -1 holds nothing.
    explicit UpdateLock(std::intptr_t handle) : handle_(handle) { }
    UpdateLock(UpdateLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) { }
    UpdateLock& operator=(UpdateLock&&) = delete;
    ~UpdateLock();

private:
    std::intptr_t handle_;
};

// Waits for and takes the exclusive update lock of `path`: the lock of the
// folder that holds it (a link is followed to its target), which outlives
// every replacement of the file itself. Every writer that goes through
// replace_file_content for a shared file takes it first.
std::expected<UpdateLock, std::string> lock_for_update(const std::filesystem::path& path);

// Removes the temporary files that replace_file_content leaves beside
// `path` when the process is killed halfway. Only while holding the update
// lock, since otherwise another writer's file may be among them.
void remove_stale_replacements(const std::filesystem::path& path);

// Replaces the content of `path` (a link is followed to its target): the
// text goes to a new file beside it, with the old file's mode and owner,
// which is then renamed over it. Where the file cannot be replaced (a
// mount point, a folder that takes no new file) it is rewritten in place.
std::expected<void, std::string> replace_file_content(const std::filesystem::path& path, std::string_view text);

} // namespace vx
