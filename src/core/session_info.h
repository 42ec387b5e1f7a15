#pragma once
// The live focus session.

#include <cstdint>
#include <optional>
#include <string>

#include "util/json.h"

namespace vx {

struct SessionInfo {
    bool running = false;
    std::string kind;  // "quick", "pomodoro", "scheduled"; "" when empty
    std::string phase; // "focus" or "break"; "" when empty
    std::uint64_t startedAtMs = 0;
    std::uint64_t phaseStartedMs = 0;
    std::uint64_t endsAtMs = 0;
    std::uint64_t focusAccumMs = 0;
    std::uint32_t focusMin = 0;
    std::uint32_t breakMin = 0;
    std::uint32_t cycle = 0;
    std::string label;

    friend bool operator==(const SessionInfo&, const SessionInfo&) = default;

    bool in_focus() const { return running && phase == "focus"; }
};

OrderedJson to_json(const SessionInfo& session);
// Object by key or array by position; missing values are the empty
// session's. None on a wrong type, an out-of-range number or a duplicate key.
std::optional<SessionInfo> session_from_json(const Json& value);

} // namespace vx
