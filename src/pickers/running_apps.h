#pragma once
// The programs that run now, once each by image name, sorted by name.

#include <cstdint>
#include <span>
#include <vector>

#include "pickers/app_entry.h"
#include "platform/process_table.h"

namespace vx {

// From a snapshot of the process table (the one the watcher reads, so both
// name a program alike), leaving out this process.
std::vector<AppEntry> collect_running_apps(std::span<const ProcessEntry> processes, std::uint32_t own_pid);

} // namespace vx
