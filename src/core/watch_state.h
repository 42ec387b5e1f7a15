#pragma once
// The process watcher's shared record; Core updates it, the watcher thread reads it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct WatchRule {
    std::string id;
    std::string name;
    std::string exe; // image name, compared case-insensitively (ASCII)
    std::optional<std::string> pathContains;
    friend bool operator==(const WatchRule&, const WatchRule&) = default;
};

struct WatchState {
    std::vector<WatchRule> rules;
    std::vector<std::string> names; // programs under the running grace, sorted, unique
    std::uint64_t phaseStartedMs = 0;
    std::uint64_t untilMs = 0; // grace end; 0 when none
    bool focus = false;
};

} // namespace vx
