#pragma once
// Commands on profiles and schedule rules. The error is the finished text of
// the current language; a refused command changes and writes nothing.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct Core;

std::expected<void, std::string> create_profile(Core& core, std::string_view name);
std::expected<void, std::string> rename_profile(Core& core, std::string_view id, std::string_view name);
// Refuses the last profile and the active one; takes the profile's schedule
// rules with it.
std::expected<void, std::string> delete_profile(Core& core, std::string_view id);
// Refused while any session runs.
std::expected<void, std::string> set_active_profile(Core& core, std::string_view id);

std::expected<void, std::string> add_schedule(Core& core, std::string_view name, const std::vector<std::uint8_t>& days,
                                              std::string_view start, std::string_view end,
                                              std::string_view profile_id);
// Removing a rule, or switching one off, is refused in a strict session's
// focus phase.
std::expected<void, std::string> remove_schedule(Core& core, std::string_view id);
std::expected<void, std::string> set_schedule_enabled(Core& core, std::string_view id, bool enabled);

} // namespace vx
