/*
 * Decides what to do with the companion window and places it in the bottom-right corner of a work
 * area. Unless companionWhen is "always", the companion hides only while the main window is
 * visible, not minimized and focused; scaled and the 64-bit sums keep any scale within 32-bit
 * coordinates.
 */
#include "shell/companion_rules.h"

#include <cmath>
#include <limits>

namespace vx {

CompanionAction decide_companion(const CompanionSettings& settings, bool companion_exists, const MainWindowView& main,
                                 std::optional<bool> main_focused)
{
    bool enabled = settings.companionEnabled && settings.onboarded;
    if (!enabled)
        return companion_exists ? CompanionAction::destroy : CompanionAction::nothing;

    bool hide = false;
    if (settings.companionWhen != "always" && main.exists && main.visible.value_or(false)
        && !main.minimized.value_or(false))
        hide = main_focused ? *main_focused : main.focused.value_or(false);

    if (companion_exists)
        return hide ? CompanionAction::hide : CompanionAction::show;
    // A companion that would be hidden at once is not created.
    return hide ? CompanionAction::nothing : CompanionAction::create;
}

static std::int32_t scaled(int logical, double scale)
{
    double value = logical * scale;
    // A NaN scale gives 0, and a huge or infinite product clamps to the int32 range.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value); // truncates toward zero
}

WindowPosition place_companion(const WorkArea& area, double scale)
{
    // 64-bit arithmetic so that extreme scales cannot overflow before clamping.
    std::int64_t w = scaled(kCompanionWidth, scale);
    std::int64_t h = scaled(kCompanionHeight, scale);
    std::int64_t m = scaled(kCompanionMargin, scale);
    auto clamp = [](std::int64_t v) {
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
    };
    // At scale 1 on a 1920x1040 area at 0,0: left 1920 - 200 - 12 = 1708, top 1040 - 232 - 6 =
    // 802.
    return {clamp(std::int64_t(area.x) + area.width - w - m), clamp(std::int64_t(area.y) + area.height - h - m / 2)};
}

} // namespace vx
