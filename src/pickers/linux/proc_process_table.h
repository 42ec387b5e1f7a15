#pragma once
// The process table read from /proc: one entry per numeric folder, the path
// from its "exe" link (none for kernel threads and processes we may not
// inspect).

#include <filesystem>

#include "pickers/process_table.h"

namespace vx {

class ProcProcessTable final : public ProcessTable {
public:
    explicit ProcProcessTable(std::filesystem::path proc = "/proc") : proc_(std::move(proc)) { }
    std::vector<ProcessInfo> snapshot() override;
    std::uint32_t own_pid() override;

private:
    std::filesystem::path proc_;
};

} // namespace vx
