#pragma once
// The programs that run now, once each by image name, sorted by name.

#include <vector>

#include "pickers/app_entry.h"
#include "pickers/process_source.h"

namespace vx {

std::vector<AppEntry> collect_running_apps(RunningProcessSource& processes);

} // namespace vx
