#pragma once
// The program's one source of time, injectable so that every time rule can
// be tested on fake time.

#include <cstdint>

namespace vx {

inline constexpr std::uint64_t kMinuteMs = 60'000;

// A local calendar time. `weekday` counts from Monday (0) to Sunday (6).
struct LocalTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 3; // 1970-01-01 was a Thursday
};

// A calendar date without time of day.
struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 UTC; a clock before 1970 gives 0.
    virtual std::uint64_t now_ms() const = 0;
    // The local time of the user's time zone at `epoch_ms`.
    virtual LocalTime local_time(std::uint64_t epoch_ms) const = 0;
};

class SystemClock final : public Clock {
public:
    std::uint64_t now_ms() const override;
    LocalTime local_time(std::uint64_t epoch_ms) const override;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(CivilDate date);
CivilDate civil_from_days(std::int64_t days);
inline CivilDate date_of(const LocalTime& t)
{
    return {t.year, t.month, t.day};
}
inline CivilDate add_days(CivilDate date, std::int64_t days)
{
    return civil_from_days(days_from_civil(date) + days);
}

} // namespace vx
