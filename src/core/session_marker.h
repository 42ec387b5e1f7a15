#pragma once
// The session marker "session.json", read by the guardian and at start-up.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/session_info.h"

namespace vx {

class ProcessControl;

struct GuardState {
    SessionInfo session;
    bool strict = false;
    std::uint32_t pid = 0;
    std::string exe;
    bool cleanExit = false;
    friend bool operator==(const GuardState&, const GuardState&) = default;
};

OrderedJson to_json(const GuardState& marker);
std::optional<GuardState> parse_session_json(std::string_view text);

// The largest "session.json" read; a marker is well under a kilobyte.
inline constexpr std::size_t kSessionMarkerMaxBytes = 64 * 1024;

// Writes "session.json" in `data_dir` compactly; failures are dropped.
void write_session_json(const std::filesystem::path& data_dir, const GuardState& marker);
std::optional<GuardState> read_session_json(const std::filesystem::path& data_dir);
// Starts a guardian when the marker needs one and none runs (see
// core/guardian_launch.h). Without a process control (tests of the core alone) it
// does nothing. The first form reads the system clock.
void ensure_guardian(ProcessControl* processes, const std::filesystem::path& data_dir, const GuardState& marker);
void ensure_guardian(ProcessControl* processes, const std::filesystem::path& data_dir, const GuardState& marker,
                     std::uint64_t now_ms);

} // namespace vx
