#pragma once
// Starting and stopping the live focus session, and recording it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "core/pet_progress.h"

namespace vx {

struct Core;
struct GuardState;
struct SessionInfo;

inline constexpr std::uint32_t kMaxFocusMin = 600;
inline constexpr std::uint32_t kMaxBreakMin = 120;
// Sessions with less focus than this are not recorded.
inline constexpr std::uint64_t kMinRecordedFocusMs = 10'000;

// The command "start_session". The error is the finished text of the
// current language; the live session is then unchanged.
std::expected<void, std::string> start_session(Core& core, bool pomodoro, std::uint32_t focus_min,
                                               std::uint32_t break_min);
// The command "stop_session": refused in strict mode during a focus phase.
std::expected<void, std::string> stop_session(Core& core);

// Focus time of `live` counted up to `at_ms`: the running focus phase counts
// up to the earlier of its planned end and `at_ms`; a break adds nothing.
std::uint64_t counted_focus_ms(const SessionInfo& live, std::uint64_t at_ms);
// Core::record_session with the record dated `at_ms`.
RecordOutcome record_session_at(Core& core, const SessionInfo& live, std::uint64_t at_ms);

// At start-up: a marker whose session was running, did not exit cleanly and
// whose end has passed is not resumed; record it instead, so its focus time
// is not lost. Focus counts up to the earlier of the session's end and
// `marker_written_ms`, the last time the crashed run wrote the marker (it
// rewrites it every 5 s while it runs). None when the marker holds no such
// session or it had less than 10 s of focus. The caller announces the
// outcome with announce_pet_progress once the page can hear it.
RecordOutcome record_unfinished_session(Core& core, const GuardState& marker, std::uint64_t marker_written_ms);
// When "session.json" in `data_dir` was last written, epoch ms; none when it
// is missing. Read it before this run rewrites the marker.
std::optional<std::uint64_t> session_marker_written_ms(const std::filesystem::path& data_dir);

} // namespace vx
