#pragma once
// The progress sync: takes the account's finished sessions and pet name
// into the local records, then uploads the local progress as the account's
// progress document. Best effort and silent.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/stats.h"
#include "util/json.h"

namespace vx {

struct Core;
class AccountContext;

// The progress document the service keeps for the account.
struct Cloud {
    std::vector<SessionRecord> sessions;
    std::uint64_t total_focus_ms = 0;
    std::string dino_name;
};

// Sessions as objects (the keys of stats.json) or as arrays of 4 to 6
// values in key order; one unreadable item fails the whole list.
std::expected<std::vector<SessionRecord>, std::string> session_records_from_value(const Json& value);
std::expected<Cloud, std::string> cloud_from_value(const Json& value);

// Adds the remote sessions whose (start_ms, end_ms) is not kept locally,
// keeps the newest 2,000 by end time, and counts into total_focus_ms and
// last_session_end_ms only the added sessions that are kept. True when the
// kept list changed.
bool merge_remote_sessions(Stats& stats, const std::vector<SessionRecord>& remote);

// The pet name to take over from the account, if any: only while the local
// name is exactly "Dino"; the remote name trimmed, cut to 20 characters and
// trimmed again, never blank and never "Dino" itself.
std::optional<std::string> name_to_take_over(const std::string& local, const std::string& remote);

// RFC 3339 in UTC with the offset written "+00:00"; milliseconds only when
// the time has them.
std::string rfc3339_utc(std::uint64_t epoch_ms);

// The upload body's one row (before its keys are sorted).
OrderedJson progress_rows(const std::vector<SessionRecord>& sessions, std::uint64_t total_focus_ms,
                          const std::string& dino_name, std::uint64_t now_ms, const std::string& user_id);

// One sync. The error texts never leave the account layer.
std::expected<void, std::string> sync_progress(AccountContext& account, Core& core);

// Starts one background sync on a thread of its own unless one runs; a
// request while one runs is dropped.
void spawn_sync(AccountContext& account, Core& core);

// What the shell puts in Services::spawn_sync: background syncs of the
// program's account.
std::function<void(Core&)> program_spawn_sync();

} // namespace vx
