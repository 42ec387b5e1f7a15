/*
 * Lists processes from a Toolhelp snapshot. Each entry gets its id, its image name and, when the
 * process can be opened, its full path. With parents requested, an entry also gets its parent id
 * and creation time. walk_snapshot runs a visitor over the snapshot and entry_of builds each
 * entry, so reading the whole table and reading one id share the same path.
 */
#include "platform/windows/process_snapshot.h"

#include <windows.h>

#include <tlhelp32.h>

#include "platform/windows/error_text.h"
#include "platform/windows/win_text.h"

namespace vx::win {

namespace {

void read_details(ProcessEntry& entry, WithParents parents)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.pid);
    if (!process)
        return;
    // 32768 wide characters covers the longest Windows path. size counts characters going in and
    // coming out.
    wchar_t buffer[32768];
    DWORD size = static_cast<DWORD>(std::size(buffer));
    if (QueryFullProcessImageNameW(process, 0, buffer, &size))
        entry.path = utf8_from_utf16(std::wstring_view(buffer, size));
    if (parents == WithParents::yes) {
        FILETIME created{}, exited{}, kernel{}, user{};
        if (GetProcessTimes(process, &created, &exited, &kernel, &user))
            entry.created = (std::uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    }
    CloseHandle(process);
}

template <typename Visit>
bool walk_snapshot(Visit&& visit)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W item{};
    item.dwSize = sizeof item;
    for (BOOL more = Process32FirstW(snapshot, &item); more; more = Process32NextW(snapshot, &item))
        if (item.th32ProcessID != 0 && !visit(item))
            break;
    CloseHandle(snapshot);
    return true;
}

ProcessEntry entry_of(const PROCESSENTRY32W& item, WithParents parents)
{
    ProcessEntry entry;
    entry.pid = item.th32ProcessID;
    entry.image_name = utf8_from_utf16(item.szExeFile);
    // A parent id of 0 is left unset.
    if (parents == WithParents::yes && item.th32ParentProcessID != 0)
        entry.parent = item.th32ParentProcessID;
    read_details(entry, parents);
    return entry;
}

} // namespace

std::optional<std::vector<ProcessEntry>> snapshot_processes(WithParents parents)
{
    std::vector<ProcessEntry> entries;
    bool ok = walk_snapshot([&](const PROCESSENTRY32W& item) {
        entries.push_back(entry_of(item, parents));
        return true;
    });
    if (!ok)
        return std::nullopt;
    return entries;
}

std::optional<ProcessEntry> snapshot_process(std::uint32_t pid)
{
    std::optional<ProcessEntry> found;
    if (pid == 0)
        return found;
    walk_snapshot([&](const PROCESSENTRY32W& item) {
        if (item.th32ProcessID != pid)
            return true;
        // A single lookup always reads the parent and the creation time.
        found = entry_of(item, WithParents::yes);
        return false;
    });
    return found;
}

} // namespace vx::win
