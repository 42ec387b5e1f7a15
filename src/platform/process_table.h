#pragma once
// The running processes, as the watcher and the guardian see them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct ProcessEntry {
    std::uint32_t pid = 0;
    std::optional<std::uint32_t> parent;
    // Through executable_image_name; a Wine process by its argv[0]'s file
    // name. Raw bytes: not necessarily valid UTF-8.
    std::string image_name;
    // The full executable path, when it can be read.
    std::optional<std::string> path;
    // When the process started, in the system's own units: compared only
    // with other entries of the same table, to tell a true child from a
    // process that inherited a reused parent id. Read with the parents,
    // where the system keeps parent ids that can go stale.
    std::optional<std::uint64_t> created;
    friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

// Parent ids cost a read per process; a scan that needs none skips them.
enum class WithParents { no, yes };

class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // Reads every running process afresh (parents left unknown with
    // WithParents::no). The list stays valid until the next refresh.
    virtual const std::vector<ProcessEntry>& refresh(WithParents parents = WithParents::yes) = 0;
    // One process read afresh; none when it does not exist.
    virtual std::optional<ProcessEntry> lookup(std::uint32_t pid) = 0;
};

// The system's process table.
std::unique_ptr<ProcessTable> make_process_table();

} // namespace vx
