#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// What the program believes is in the hosts file, and the hosts worker's state.
struct HostsState {
    std::vector<std::string> applied;
    std::optional<std::vector<std::string>> failed; // list of the last failed run
    std::uint64_t retryAtMs = 0;
    bool busy = false;
};

} // namespace vx
