/*
 * Builds a process table from a /proc-style folder: each all-digit entry is a process, with its
 * path read from the exe link and the kernel's trailing deleted marker stripped. An unreadable
 * link leaves the path empty but keeps the entry, and own_pid asks the OS.
 */
#include "pickers/linux/proc_process_table.h"

#include <charconv>
#include <system_error>

#include <unistd.h>

namespace vx {

std::vector<ProcessInfo> ProcProcessTable::snapshot()
{
    std::vector<ProcessInfo> list;
    std::error_code error;
    std::filesystem::directory_iterator it(proc_, error);
    if (error)
        return list;
    // The range-for advances with the throwing increment, so an error partway through the walk
    // leaves snapshot as a filesystem_error instead of ending the list.
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        std::uint32_t pid = 0;
        auto [end, status] = std::from_chars(name.data(), name.data() + name.size(), pid);
        // Skips non-numeric names such as "self"; the whole name must parse as a pid.
        if (status != std::errc() || end != name.data() + name.size())
            continue;
        ProcessInfo info{pid, std::nullopt};
        std::error_code link_error;
        std::filesystem::path target = std::filesystem::read_symlink(entry.path() / "exe", link_error);
        if (!link_error && !target.empty()) {
            std::string path = target.string();
            // The kernel marks an executable replaced on disk (an upgrade)
            // this way; the program is still the one at that path.
            constexpr std::string_view deleted = " (deleted)";
            if (path.ends_with(deleted))
                path.resize(path.size() - deleted.size());
            info.path = std::move(path);
        }
        list.push_back(std::move(info));
    }
    return list;
}

std::uint32_t ProcProcessTable::own_pid()
{
    return static_cast<std::uint32_t>(::getpid());
}

} // namespace vx
