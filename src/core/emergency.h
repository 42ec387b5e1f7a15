#pragma once
// The emergency exit: a sentence to copy after a minute's wait, the one way
// out of a focus phase that strict mode keeps.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "util/json.h"

namespace vx {

struct Core;

// A pending emergency-exit request.
struct EmergencyExitPrompt {
    std::string phrase;          // the sentence the user must type
    std::uint64_t readyAtMs = 0; // request time + 60 s
    friend bool operator==(const EmergencyExitPrompt&, const EmergencyExitPrompt&) = default;
};

inline constexpr std::uint64_t kEmergencyWaitMs = 60'000;

OrderedJson to_json(const EmergencyExitPrompt& prompt);

// White space runs become one space, ends trimmed; lower case with the
// Turkish pair fixed: "I" gives dotless "ı", "İ" gives "i", in any language.
std::string normalize_sentence(std::string_view text);

// Commands; errors are the finished texts of the current language.
std::expected<EmergencyExitPrompt, std::string> request_emergency_exit(Core& core);
void cancel_emergency_exit(Core& core);
// Stops whatever session is live once the wait is over and the sentence
// matches; the prompt stays pending after every refusal.
std::expected<void, std::string> confirm_emergency_exit(Core& core, std::string_view typed);

} // namespace vx
