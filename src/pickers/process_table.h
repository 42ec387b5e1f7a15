#pragma once
// The running processes as the pickers need them: an id and, where the
// system tells it, the executable's full path.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct ProcessInfo {
    std::uint32_t pid = 0;
    std::optional<std::string> path;
};

class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // A fresh snapshot of every running process, in the system's order.
    virtual std::vector<ProcessInfo> snapshot() = 0;
    virtual std::uint32_t own_pid() = 0;
};

} // namespace vx
