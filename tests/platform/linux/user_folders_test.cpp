/*
 * Table-driven check that xdg_data_home and xdg_config_home use XDG_DATA_HOME and XDG_CONFIG_HOME
 * only when they hold absolute paths, and otherwise fall back to .local/share and .config under
 * HOME. An unset or relative HOME gives an empty path.
 */
#include <gtest/gtest.h>

#include "platform/linux/user_folders.h"
#include "support/env_guard.h"

namespace vx {
namespace {

TEST(UserFolders, VariablesCountOnlyAsAbsolutePathsAndFallBackToHome)
{
    struct Case {
        const char* name;
        std::optional<std::string> home, data, config;
        const char* want_data;
        const char* want_config;
    };
    const Case cases[] = {
        {"set", "/home/u", "/x/data", "/x/config", "/x/data", "/x/config"},
        {"unset", "/home/u", std::nullopt, std::nullopt, "/home/u/.local/share", "/home/u/.config"},
        {"empty", "/home/u", "", "", "/home/u/.local/share", "/home/u/.config"},
        {"relative", "/home/u", "data", "config", "/home/u/.local/share", "/home/u/.config"},
        {"no home", std::nullopt, std::nullopt, "/x/config", "", "/x/config"},
        {"relative home", "home/u", std::nullopt, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EnvGuard home("HOME", c.home);
        test::EnvGuard data("XDG_DATA_HOME", c.data);
        test::EnvGuard config("XDG_CONFIG_HOME", c.config);
        // An expected empty path, as in the no-home case, means no folder can be derived. The
        // config result in that case still works because its own variable is absolute.
        EXPECT_EQ(xdg_data_home(), std::filesystem::path(c.want_data));
        EXPECT_EQ(xdg_config_home(), std::filesystem::path(c.want_config));
    }
}

} // namespace
} // namespace vx
