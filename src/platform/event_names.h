#pragma once
// The names of the events the native side sends to the page and to its own
// listeners, in one place (the page's api module listens for the same).

#include <string_view>

namespace vx::event_name {

// The live session or its enforcement changed; the payload is the session
// or null.
inline constexpr std::string_view kSessionChanged = "session-changed";
// A program or a site was blocked: {"kind", "name", and the rule}.
inline constexpr std::string_view kBlocked = "blocked";
// A browser extension connected, went away or spoke.
inline constexpr std::string_view kBridgeChanged = "bridge-changed";
// The pet's state changed.
inline constexpr std::string_view kPetChanged = "pet-changed";
// Something for the pet to act out: {"kind", ...}.
inline constexpr std::string_view kDinoEvent = "dino-event";

} // namespace vx::event_name
