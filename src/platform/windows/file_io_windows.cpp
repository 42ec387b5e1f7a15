/*
 * Reads and writes whole files on Windows through CreateFileW handles. read_regular_file_capped
 * sorts a failed read into missing, not regular, too large or unreadable. write_file_atomic writes
 * a temporary file, flushes it and renames it over the target, so readers see the old or the new
 * content whole. write_whole_file and append_to_file write into the target itself.
 */
#include "platform/file_io.h"

#include <windows.h>

#include "platform/windows/error_text.h"
#include "platform/windows/file_handle.h"

namespace vx {

std::expected<std::string, ReadFailure> read_regular_file_capped(const fs::path& path, std::size_t max_bytes)
{
    // A folder can't be opened as a file; it is told apart first.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        // Only a missing file or a missing folder on the way counts as missing; anything else,
        // such as denied access, is unreadable.
        return std::unexpected(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                   ? ReadFailure::missing
                                   : ReadFailure::unreadable);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return std::unexpected(ReadFailure::not_regular);
    win::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::unexpected(ReadFailure::unreadable);
    BY_HANDLE_FILE_INFORMATION info{};
    // The open handle is checked again, so a pipe, a device or a folder that took the path after
    // the attribute read is not regular.
    if (!win::is_regular_file(file.value, info))
        return std::unexpected(ReadFailure::not_regular);
    // The two 32-bit halves make the size: high 1 and low 0 give 4 GiB. This is checked before any
    // byte is read.
    if (((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) > max_bytes)
        return std::unexpected(ReadFailure::too_large);
    std::string text;
    // The file may grow while it is read; the cap still holds.
    switch (win::read_all(file.value, text, max_bytes)) {
    case win::ReadEnd::whole:
        return text;
    case win::ReadEnd::over_limit:
        return std::unexpected(ReadFailure::too_large);
    case win::ReadEnd::failed:
        break;
    }
    return std::unexpected(ReadFailure::unreadable);
}

namespace {

// Opens `target` with `disposition` and `access` and writes `bytes`.
std::expected<void, std::string> write_opened(const fs::path& target, DWORD access, DWORD disposition,
                                              std::string_view bytes)
{
    win::FileHandle file(
        CreateFileW(target.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::unexpected(win::last_error_text("open"));
    if (!win::write_all(file.value, bytes))
        return std::unexpected(win::last_error_text("write"));
    return {};
}

} // namespace

std::expected<void, std::string> write_file_atomic(const fs::path& target, std::string_view text)
{
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::path tmp = json_tmp_path(target);
    // Share mode 0 keeps other openers off the temporary file while it is written; CREATE_ALWAYS
    // truncates a leftover one.
    win::FileHandle file(
        CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::unexpected(win::last_error_text("create"));
    bool ok = win::write_all(file.value, text) && FlushFileBuffers(file.value);
    // The error text is taken at once, before close and the later calls replace GetLastError.
    std::string error = ok ? std::string() : win::last_error_text("write");
    file.close();
    if (ok && !MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = win::last_error_text("rename");
    }
    if (!ok) {
        // The error above is the one to report; a temporary file that can't
        // be deleted either is overwritten by the next write.
        (void)DeleteFileW(tmp.c_str());
        return std::unexpected(error);
    }
    return {};
}

std::expected<void, std::string> write_whole_file(const fs::path& target, std::string_view bytes)
{
    // The bytes go straight into the target, so a failed write leaves it partly written.
    return write_opened(target, GENERIC_WRITE, CREATE_ALWAYS, bytes);
}

std::expected<void, std::string> append_to_file(const fs::path& target, std::string_view bytes)
{
    // Appending access alone: every write lands at the end.
    return write_opened(target, FILE_APPEND_DATA, OPEN_ALWAYS, bytes);
}

std::expected<void, std::string> create_private_folder(const fs::path& folder)
{
    std::error_code ec;
    // An existing folder is accepted as it is.
    if (fs::is_directory(folder, ec))
        return {};
    fs::path parent = folder.parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    fs::create_directory(folder, ec);
    // A folder that exists despite the error, for example one made by another process in between,
    // counts as success.
    if (ec && !fs::is_directory(folder))
        return std::unexpected(ec.message());
    return {};
}

} // namespace vx
