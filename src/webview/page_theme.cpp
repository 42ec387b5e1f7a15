/*
 * Picks the background for the theme setting: any other value than light or dark follows the
 * system's dark preference.
 */
#include "webview/page_theme.h"

namespace vx {

Rgb page_background(std::string_view theme, bool system_prefers_dark)
{
    if (theme == "light")
        return kLightPageBackground;
    if (theme == "dark")
        return kDarkPageBackground;
    return system_prefers_dark ? kDarkPageBackground : kLightPageBackground;
}

} // namespace vx
