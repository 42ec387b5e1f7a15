#pragma once
// Reading processes through a Toolhelp snapshot. Internal to the Windows
// platform layer.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/process_table.h"

namespace vx::win {

// Every process but the idle one (id 0); none when no snapshot can be made.
std::optional<std::vector<ProcessEntry>> snapshot_processes(WithParents parents);

// One process by id, read from a fresh snapshot.
std::optional<ProcessEntry> snapshot_process(std::uint32_t pid);

} // namespace vx::win
