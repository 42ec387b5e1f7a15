#pragma once
// Which schedule rule wants a session now.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "util/clock.h"

namespace vx {

// "HH:MM" as a minute of the day (0..1439). White space around it is
// allowed; each part is an optional "+" and ASCII digits.
std::optional<std::uint32_t> parse_hhmm(std::string_view text);

struct ScheduleMatch {
    Schedule rule;
    // The end as a minute counted from today's midnight: above 1439 when
    // the window ends tomorrow.
    std::uint32_t end_minute = 0;
};

// The first enabled rule, in list order, whose profile exists, whose times
// read and differ, and whose window holds `local`. A window across
// midnight belongs to the day it starts on.
std::optional<ScheduleMatch> match_schedule(const std::vector<Schedule>& rules, const std::vector<Profile>& profiles,
                                            const LocalTime& local);

} // namespace vx
