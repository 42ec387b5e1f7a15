#pragma once
// Reading one process from /proc. Internal to the Linux platform layer.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/process_table.h"

namespace vx::linux_proc {

// Reads /proc/<pid> below the open /proc folder `proc_fd`. `scratch` is a
// buffer reused between calls. None when the process does not exist (only
// told where the parent is read).
std::optional<ProcessEntry> read_process(int proc_fd, std::uint32_t pid, std::string& scratch,
                                         WithParents parents = WithParents::yes);

// The image name of an executable path and, for a Wine loader, of argv[0].
std::string image_name_of(std::string_view exe_path, std::string_view argv0);

// "1234" -> 1234; none for anything that is not a process folder name.
std::optional<std::uint32_t> parse_pid(std::string_view name);

} // namespace vx::linux_proc
