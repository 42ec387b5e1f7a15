#pragma once
// An open file's handle and whole reads and writes on it, for the file
// functions.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::win {

// Closes the handle it holds when destroyed.
struct FileHandle {
    HANDLE value = INVALID_HANDLE_VALUE;
    FileHandle() = default;
    explicit FileHandle(HANDLE h) : value(h) { }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }
    explicit operator bool() const { return value != INVALID_HANDLE_VALUE; }
    void close()
    {
        if (value != INVALID_HANDLE_VALUE)
            CloseHandle(value);
        value = INVALID_HANDLE_VALUE;
    }
};

// Writes all of `text`; false on an error.
bool write_all(HANDLE file, std::string_view text);

// How a whole read ended.
enum class ReadEnd { whole, failed, over_limit };

// Reads the open file to its end into `out`, stopping before it would hold
// more than `max_bytes`.
ReadEnd read_all(HANDLE file, std::string& out, std::size_t max_bytes = SIZE_MAX);

// A file on a disk, not a folder, a pipe or a device; `info` describes it.
bool is_regular_file(HANDLE file, BY_HANDLE_FILE_INFORMATION& info);

} // namespace vx::win
