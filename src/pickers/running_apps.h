#pragma once
// The programs that run now, once each by image name, sorted by name.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "pickers/app_entry.h"
#include "platform/process_table.h"

namespace vx {

// Whether the program at a path belongs to the system rather than to the
// user: is_in_windows_dir on Windows, is_system_program on Linux.
using SystemProgramTest = std::function<bool(std::string_view path)>;

// From a snapshot of the process table (the one the watcher reads, so both
// name a program alike), leaving out this process and the system's own
// programs. A Wine program is named by the program it runs, not by Wine's
// loader, so the system test does not apply to it.
std::vector<AppEntry> collect_running_apps(std::span<const ProcessEntry> processes, std::uint32_t own_pid,
                                           const SystemProgramTest& is_system);

} // namespace vx
