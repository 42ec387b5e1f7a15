#pragma once
// Windows tests only: finding the processes a test started, and ending
// them for good.

#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace vx::test {

// The running processes whose entry `matches` holds.
inline std::vector<DWORD> processes_where(const std::function<bool(const PROCESSENTRY32W&)>& matches)
{
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (matches(entry))
            ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

inline void end_process(DWORD id)
{
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

// Ends what `find` names again and again, as a program and its guardian in
// a strict session start each other anew, until none has run for a second;
// false when some still run after `limit`.
inline bool end_until_none_comes_back(const std::function<std::vector<DWORD>()>& find,
                                      std::chrono::seconds limit = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    auto quiet_since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - quiet_since < std::chrono::seconds(1)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        const std::vector<DWORD> ids = find();
        if (!ids.empty())
            quiet_since = std::chrono::steady_clock::now();
        for (DWORD id : ids)
            end_process(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

} // namespace vx::test
