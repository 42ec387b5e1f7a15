/*
 * Reads the system clock and the local calendar, and converts calendar dates to and from day
 * counts with integer arithmetic on 400-year eras; `add_days` is a round trip through those day
 * numbers.
 */
#include "util/clock.h"

#include <chrono>
#include <ctime>

#include "util/system_time.h"

namespace vx {

std::uint64_t SystemClock::now_ms() const
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    // A clock set before 1970 gives a negative count, which is clamped to 0 because the result is
    // unsigned.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

LocalTime SystemClock::local_time(std::uint64_t epoch_ms) const
{
    // Only whole seconds are passed on; the milliseconds are dropped.
    const std::tm tm = local_calendar_time(static_cast<std::time_t>(epoch_ms / 1000));
    // tm_wday counts from Sunday as 0; adding 6 modulo 7 makes Monday 0 and Sunday 6.
    return LocalTime{
        .year = tm.tm_year + 1900,
        .month = tm.tm_mon + 1,
        .day = tm.tm_mday,
        .hour = tm.tm_hour,
        .minute = tm.tm_min,
        .second = tm.tm_sec,
        .weekday = (tm.tm_wday + 6) % 7,
    };
}

// Howard Hinnant's days_from_civil / civil_from_days.
std::int64_t days_from_civil(CivilDate date)
{
    std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t mp = (date.month + 9) % 12;
    std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked through for 1970-01-01: y=1969, era=4, yoe=369, mp=10, doy=306, doe=135080, and
    // 4*146097+135080 is exactly 719468, so the result is 0.
    return era * 146097 + doe - 719468;
}

CivilDate civil_from_days(std::int64_t days)
{
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t doe = days - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(y + (m <= 2 ? 1 : 0)), m, d};
}

} // namespace vx
