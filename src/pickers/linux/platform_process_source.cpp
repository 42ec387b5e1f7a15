/*
 * Adapts the platform process table to the pickers' process source: it copies each refreshed
 * entry's pid, path and image name, and own_pid asks the OS for this process's id.
 */
#include "pickers/linux/platform_process_source.h"

#include <unistd.h>

namespace vx {

std::vector<RunningProcess> PlatformProcessSource::snapshot()
{
    std::vector<RunningProcess> list;
    for (const auto& entry : table_->refresh())
        list.push_back(RunningProcess{entry.pid, entry.path, entry.image_name});
    return list;
}

std::uint32_t PlatformProcessSource::own_pid()
{
    return static_cast<std::uint32_t>(::getpid());
}

} // namespace vx
