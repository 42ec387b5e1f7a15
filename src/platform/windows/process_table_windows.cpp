/*
 * Keeps the last full process list from a fresh snapshot. Single lookups read the snapshot
 * directly and skip the cache.
 */
#include "platform/process_table.h"

#include "platform/windows/process_snapshot.h"

namespace vx {

namespace {

class WindowsProcessTable final : public ProcessTable {
public:
    const std::vector<ProcessEntry>& refresh(WithParents parents) override
    {
        auto entries = win::snapshot_processes(parents);
        // On failure the list becomes empty instead of keeping old entries. The returned reference
        // stays valid until the next refresh.
        if (entries)
            entries_ = std::move(*entries);
        else
            entries_.clear();
        return entries_;
    }

    std::optional<ProcessEntry> lookup(std::uint32_t pid) override { return win::snapshot_process(pid); }

private:
    std::vector<ProcessEntry> entries_;
};

} // namespace

std::unique_ptr<ProcessTable> make_process_table()
{
    return std::make_unique<WindowsProcessTable>();
}

} // namespace vx
