/*
 * Checks two functions from shell/companion_rules.h against case tables. decide_companion takes
 * the companion settings, whether the companion window exists, a view of the main window and an
 * optional focus value from the caller, and maps them to one CompanionAction. place_companion maps
 * a work area and a display scale to a window position. Each row carries its label or scale into
 * the failure message, so a failing row is named.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shell/companion_rules.h"

namespace vx {
namespace {

using A = CompanionAction;

// Rules the table pins down. A companion that is disabled or not onboarded is destroyed if it
// exists. "always" shows the companion, or creates it when missing. Any other mode keeps it away
// only while the main window is focused; a missing, hidden, minimised or unknown main window
// brings it up. A present main_focused outranks the view's focused field.
TEST(CompanionDecision, FollowsTheTable)
{
    const CompanionSettings off{.companionEnabled = false, .onboarded = true};
    const CompanionSettings not_onboarded{.companionEnabled = true, .onboarded = false};
    const CompanionSettings always{.companionEnabled = true, .onboarded = true, .companionWhen = "always"};
    const CompanionSettings background{.companionEnabled = true, .onboarded = true};
    // The value differs from "always" only in case, so the table expects the mode comparison to be
    // case-sensitive.
    const CompanionSettings odd{.companionEnabled = true, .onboarded = true, .companionWhen = "Always"};

    const MainWindowView missing{};
    const MainWindowView hidden{.exists = true, .visible = false, .minimized = false, .focused = false};
    const MainWindowView unknown{.exists = true};
    const MainWindowView minimized{.exists = true, .visible = true, .minimized = true, .focused = true};
    const MainWindowView focused{.exists = true, .visible = true, .minimized = false, .focused = true};
    const MainWindowView unfocused{.exists = true, .visible = true, .minimized = false, .focused = false};
    // Minimised and focused are left empty here, as when asking the window system failed; the
    // table expects that case to show the companion.
    const MainWindowView focus_unknown{
        .exists = true, .visible = true, .minimized = std::nullopt, .focused = std::nullopt};

    // The settings and the view are held by reference; the named objects above outlive the array.
    struct Case {
        const char* what;
        const CompanionSettings& settings;
        bool exists;
        const MainWindowView& main;
        std::optional<bool> main_focused;
        A expected;
    } cases[] = {
        {"disabled, exists", off, true, focused, std::nullopt, A::destroy},
        {"disabled, missing", off, false, focused, std::nullopt, A::nothing},
        {"not onboarded", not_onboarded, true, unfocused, std::nullopt, A::destroy},
        {"always, exists, focused", always, true, focused, true, A::show},
        {"always, missing", always, false, focused, std::nullopt, A::create},
        {"background, main missing", background, true, missing, true, A::show},
        {"background, main hidden", background, false, hidden, true, A::create},
        {"background, visibility unknown", background, true, unknown, true, A::show},
        {"background, main minimised", background, false, minimized, std::nullopt, A::create},
        {"background, focused, exists", background, true, focused, std::nullopt, A::hide},
        {"background, focused, missing", background, false, focused, std::nullopt, A::nothing},
        {"background, caller says focused", background, true, unfocused, true, A::hide},
        {"background, caller says unfocused", background, true, focused, false, A::show},
        {"background, unfocused, missing", background, false, unfocused, std::nullopt, A::create},
        {"background, focus question failed", background, true, focus_unknown, std::nullopt, A::show},
        {"other value acts as background", odd, true, focused, std::nullopt, A::hide},
    };
    // Every row runs even after a failure, so one run reports all the mismatches.
    for (const Case& c : cases)
        EXPECT_EQ(decide_companion(c.settings, c.exists, c.main, c.main_focused), c.expected) << c.what;
}

// The offset from the work area's right and bottom edges is 212 by 238 at scale 1 and grows with
// the scale.
TEST(CompanionPlacement, BottomRightWithHalfMarginBelow)
{
    // Worked row at 1.25: 212 × 1.25 = 265 and 1920 − 265 = 1655. Then 238 × 1.25 = 297.5 and 1032
    // − 297.5 = 734.5, which the table expects as 735.
    struct Case {
        double scale;
        WorkArea area;
        WindowPosition expected;
    } cases[] = {
        {1.0, {0, 0, 1920, 1040}, {1920 - 212, 1040 - 238}},
        {1.25, {0, 0, 1920, 1032}, {1655, 735}},
        {1.5, {100, 50, 2560, 1400}, {100 + 2560 - 318, 50 + 1400 - 357}},
        {2.0, {-3840, 0, 3840, 2100}, {-424, 2100 - 476}},
        {std::nan(""), {0, 0, 800, 600}, {800, 600}},
    };
    // A NaN scale is expected to give zero offsets, which puts the position at the area's far
    // corner, (800, 600).
    for (const Case& c : cases)
        EXPECT_EQ(place_companion(c.area, c.scale), c.expected) << c.scale;
}

} // namespace
} // namespace vx
