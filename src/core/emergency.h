#pragma once

#include <cstdint>
#include <string>

namespace vx {

// A pending emergency-exit request.
struct EmergencyExitPrompt {
    std::string phrase;          // the sentence the user must type
    std::uint64_t readyAtMs = 0; // request time + 60 s
    friend bool operator==(const EmergencyExitPrompt&, const EmergencyExitPrompt&) = default;
};

} // namespace vx
