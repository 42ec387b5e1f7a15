#pragma once
// The running processes from the platform's process table, the one the
// process watcher reads, so both name a program alike.

#include <memory>

#include "pickers/process_source.h"
#include "platform/process_table.h"

namespace vx {

class PlatformProcessSource final : public RunningProcessSource {
public:
    explicit PlatformProcessSource(std::unique_ptr<ProcessTable> table = make_process_table())
        : table_(std::move(table)) { }
    std::vector<RunningProcess> snapshot() override;
    std::uint32_t own_pid() override;

private:
    std::unique_ptr<ProcessTable> table_;
};

} // namespace vx
