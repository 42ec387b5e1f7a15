#pragma once
// The names of the events the native side sends to the page and to its own
// listeners, in one place, each with the type of its payload.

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
// The updater's download: {"event": "Started" | "Progress" | "Finished", "data"}.
inline constexpr std::string_view kUpdateDownload = "update-download";

} // namespace vx::event_name

namespace vx {

// An event with its payload's type as the page names it (`nativeEvents` in
// ui/src/native.ts); the build writes these into the page's contract, which
// the page's check compares with its own list.
struct EventInfo {
    std::string_view name;
    std::string_view payload;
};

inline constexpr EventInfo kEvents[] = {
    {event_name::kSessionChanged, "SessionInfo | null"},
    {event_name::kBlocked, "BlockedEventPayload"},
    {event_name::kBridgeChanged, "null"},
    {event_name::kPetChanged, "null"},
    {event_name::kDinoEvent, "DinoEventPayload"},
    {event_name::kUpdateDownload, "DownloadEvent"},
};

} // namespace vx
