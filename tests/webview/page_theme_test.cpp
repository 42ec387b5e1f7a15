#include "webview/page_theme.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace vx {
namespace {

std::string hex(Rgb colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

// The value of `--bg` in the style sheet's block that opens with `selector`.
std::string page_bg(const std::string& sheet, const std::string& selector)
{
    std::size_t block = sheet.find(selector + " {");
    if (block == std::string::npos)
        return "no block " + selector;
    std::size_t end = sheet.find('}', block);
    std::size_t value = sheet.find("--bg:", block);
    if (value == std::string::npos || value > end)
        return "no --bg in " + selector;
    value = sheet.find_first_not_of(' ', value + 5);
    return sheet.substr(value, sheet.find(';', value) - value);
}

// The windows' colours are the page's own: a theme changed on the page
// without them would flash the old colour before each first paint.
TEST(PageTheme, TheBackgroundsAreTheStyleSheets)
{
    const std::string sheet = test::read_text(std::filesystem::path(VX_SOURCE_DIR) / "ui/src/styles/theme.css");
    EXPECT_EQ(page_bg(sheet, ":root"), hex(kLightPageBackground));
    EXPECT_EQ(page_bg(sheet, ":root[data-theme=\"dark\"]"), hex(kDarkPageBackground));
}

TEST(PageTheme, TheSettingChoosesAndAnyOtherValueFollowsTheSystem)
{
    struct Case {
        const char* theme;
        bool system_dark;
        Rgb expected;
    };
    // clang-format off
    const Case cases[] = {
        {"light",  true,  kLightPageBackground},
        {"dark",   false, kDarkPageBackground},
        {"system", false, kLightPageBackground},
        {"system", true,  kDarkPageBackground},
        {"Dark",   false, kLightPageBackground},
        {"",       true,  kDarkPageBackground},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(page_background(c.theme, c.system_dark), c.expected) << c.theme << " " << c.system_dark;
}

} // namespace
} // namespace vx
