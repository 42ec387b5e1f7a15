#pragma once
// The running processes as the pickers need them: an id, the executable's
// full path where the system tells it, and the image name the watcher
// matches the process by.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct RunningProcess {
    std::uint32_t pid = 0;
    std::optional<std::string> path;
    // Empty: the image name of the path. A Wine process is named by its
    // argv[0] instead, as the process watcher names it.
    std::string image_name;
};

class RunningProcessSource {
public:
    virtual ~RunningProcessSource() = default;
    // A fresh snapshot of every running process, in the system's order.
    virtual std::vector<RunningProcess> snapshot() = 0;
    virtual std::uint32_t own_pid() = 0;
};

} // namespace vx
