#pragma once
// The system's calendar, behind the clock.

#include <ctime>

namespace vx {

// The local calendar time of `seconds` since the epoch, by the system's
// time zone rules.
std::tm local_calendar_time(std::time_t seconds);

} // namespace vx
