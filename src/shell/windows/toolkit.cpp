#include "shell/toolkit.h"

#include <windows.h>

namespace vx {

// Windows need no toolkit of ours, only a window station with a display:
// a process started in a service's (invisible) station has none. The
// web-view host makes the process aware of monitor scales itself.
bool start_toolkit(int&, char**&)
{
    USEROBJECTFLAGS flags{};
    HWINSTA station = GetProcessWindowStation();
    if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr))
        return true; // nothing known against it: the first window will tell
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

} // namespace vx
