/*
 * write_all repeats WriteFile until every byte is out, and read_all reads 64 KiB blocks until end
 * of file, a failure or the cap.
 */
#include "platform/windows/file_handle.h"

namespace vx::win {

bool write_all(HANDLE file, std::string_view text)
{
    while (!text.empty()) {
        // One call writes at most 1 GiB; a call that writes nothing fails, never loops.
        DWORD chunk = text.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(text.size());
        DWORD written = 0;
        if (!WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0)
            return false;
        text.remove_prefix(written);
    }
    return true;
}

ReadEnd read_all(HANDLE file, std::string& out, std::size_t max_bytes)
{
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr))
            return ReadEnd::failed;
        if (got == 0)
            return ReadEnd::whole;
        // The cap is checked before appending, so `out` never exceeds max_bytes.
        if (out.size() + got > max_bytes)
            return ReadEnd::over_limit;
        out.append(buffer, got);
    }
}

bool is_regular_file(HANDLE file, BY_HANDLE_FILE_INFORMATION& info)
{
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)
        && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace vx::win
