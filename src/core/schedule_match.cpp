/*
 * Reads "HH:MM" times as minutes of the day and picks the first schedule rule whose window holds a
 * local time, returning the rule and the minute its window ends.
 */
#include "core/schedule_match.h"

#include <algorithm>
#include <limits>

#include "util/decimal.h"
#include "util/unicode.h"

namespace vx {
namespace {

constexpr std::uint32_t kMinutesPerDay = 24 * 60;

bool has_day(const Schedule& rule, int day)
{
    return std::find(rule.days.begin(), rule.days.end(), day) != rule.days.end();
}

bool profile_exists(const std::vector<Profile>& profiles, const std::string& id)
{
    return std::any_of(profiles.begin(), profiles.end(), [&](const Profile& p) { return p.id == id; });
}

} // namespace

std::optional<std::uint32_t> parse_hhmm(std::string_view text)
{
    text = trim_white_space(text);
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto hour = parse_decimal_u32(text.substr(0, colon));
    auto minute = parse_decimal_u32(text.substr(colon + 1));
    if (!hour || !minute || *hour >= 24 || *minute >= 60)
        return std::nullopt;
    // For example, "07:30" gives 450, while "24:00" and "7:60" are refused.
    return *hour * 60 + *minute;
}

std::optional<ScheduleMatch> match_schedule(const std::vector<Schedule>& rules, const std::vector<Profile>& profiles,
                                            const LocalTime& local)
{
    std::uint32_t m = static_cast<std::uint32_t>(local.hour * 60 + local.minute);
    int today = local.weekday;
    // Weekday 0 wraps to 6 for the day before.
    int yesterday = today == 0 ? 6 : today - 1;
    for (const Schedule& rule : rules) {
        if (!rule.enabled || !profile_exists(profiles, rule.profileId))
            continue;
        auto start = parse_hhmm(rule.start);
        auto end = parse_hhmm(rule.end);
        if (!start || !end || *start == *end)
            continue;
        // A same-day window is half-open: 09:00-17:00 (540-1020) holds 16:59 but not 17:00.
        if (*start < *end) {
            if (has_day(rule, today) && *start <= m && m < *end)
                return ScheduleMatch{rule, *end};
            continue;
        }
        // Take an overnight rule 22:00-06:00 set for day 1. On day 1 at 23:00 (1380) it matches
        // and ends at 1800, which is tomorrow's 06:00. On day 2 at 05:00 (300) it matches through
        // yesterday and ends at 360.
        if (has_day(rule, today) && m >= *start)
            return ScheduleMatch{rule, *end + kMinutesPerDay};
        if (has_day(rule, yesterday) && m < *end)
            return ScheduleMatch{rule, *end};
    }
    return std::nullopt;
}

} // namespace vx
