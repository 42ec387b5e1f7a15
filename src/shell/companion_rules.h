#pragma once
// The companion window's decisions, kept apart from the window system so
// they can be tested as tables.

#include <cstdint>
#include <optional>
#include <string>

namespace vx {

struct CompanionSettings {
    bool companionEnabled = true;
    bool onboarded = false;
    std::string companionWhen = "background";
};

// What the window system answered about the main window; none where a
// question failed or the window is missing.
struct MainWindowView {
    bool exists = false;
    std::optional<bool> visible;
    std::optional<bool> minimized;
    std::optional<bool> focused;
};

enum class CompanionAction {
    nothing,
    destroy,
    hide,
    show,   // shown unless it is already visible
    create, // created, placed, shown
};

// `main_focused` is the caller's knowledge of the main window's focus; when
// absent the main window's own answer counts.
CompanionAction decide_companion(const CompanionSettings& settings, bool companion_exists, const MainWindowView& main,
                                 std::optional<bool> main_focused);

struct WorkArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct WindowPosition {
    std::int32_t left = 0;
    std::int32_t top = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// Bottom-right corner of the work area (physical pixels) at scale `scale`:
// a full margin on the right, half of it below.
WindowPosition place_companion(const WorkArea& area, double scale);

inline constexpr int kCompanionWidth = 200;
inline constexpr int kCompanionHeight = 232;
inline constexpr int kCompanionMargin = 12;
inline constexpr const char* kCompanionInitScript = "window.__QUOR_COMPANION__ = true;";

} // namespace vx
