/*
 * Converts seconds to local calendar time with localtime_s, which writes into the caller's tm.
 */
#include "util/system_time.h"

namespace vx {

std::tm local_calendar_time(std::time_t seconds)
{
    std::tm tm{};
    localtime_s(&tm, &seconds);
    return tm;
}

} // namespace vx
