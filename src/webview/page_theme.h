#pragma once
// The page's background in its two themes, for a window to show until its
// page has painted: the style sheet's --bg (ui/src/styles/theme.css).

#include <cstdint>
#include <string_view>

namespace vx {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kLightPageBackground{0xee, 0xf4, 0xf2};
inline constexpr Rgb kDarkPageBackground{0x0c, 0x20, 0x23};

// The setting `theme` as the page reads it: "light" and "dark" choose their
// theme, every other value follows the system.
Rgb page_background(std::string_view theme, bool system_prefers_dark);

} // namespace vx
