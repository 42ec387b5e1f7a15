/*
 * Tests the command access table for the two page windows, "main" and "companion". Checks the
 * table's size and order, which window each command is granted to, the decision and error text for
 * plugin commands, and the address schemes the opener may open.
 */
#include "webview/capabilities.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Capabilities, ResolveToTheAllowedCommandTable)
{
    const auto& table = allowed_commands();
    // 102 entries split as 92 granted to both windows, 9 to main only and 1 to companion only: 92
    // + 9 + 1 = 102.
    EXPECT_EQ(table.size(), 102u);
    EXPECT_TRUE(
        std::is_sorted(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; }));
    std::vector<std::string> main_only, companion_only;
    int both = 0;
    for (const auto& entry : table) {
        ASSERT_FALSE(entry.grants.empty());
        // An entry with two grants counts as both windows. With one grant, that grant's window
        // name decides, and anything other than "main" counts as companion.
        if (entry.grants.size() == 2) {
            ++both;
        } else if (entry.grants[0].window == "main") {
            main_only.push_back(entry.name);
        } else {
            companion_only.push_back(entry.name);
        }
    }
    EXPECT_EQ(both, 92);
    EXPECT_EQ(main_only,
              (std::vector<std::string>{"plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save",
                                        "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
                                        "plugin:updater|check", "plugin:updater|download",
                                        "plugin:updater|download_and_install", "plugin:updater|install"}));
    EXPECT_EQ(companion_only, std::vector<std::string>{"plugin:window|start_dragging"});
}

TEST(Capabilities, DecidePluginCommandsByWindow)
{
    struct Case {
        const char* command;
        const char* window;
        bool allowed;
    };
    const Case cases[] = {
        {"plugin:event|listen", "main", true},
        {"plugin:event|listen", "companion", true},
        {"plugin:app|version", "main", true},
        {"plugin:dialog|open", "main", true},
        {"plugin:dialog|open", "companion", false},
        {"plugin:opener|open_url", "companion", false},
        {"plugin:updater|check", "companion", false},
        {"plugin:window|start_dragging", "companion", true},
        {"plugin:window|start_dragging", "main", false},
        // Nothing that moves, sizes, shows, hides or closes a window.
        {"plugin:window|set_size", "main", false},
        {"plugin:window|hide", "companion", false},
        {"plugin:window|close", "main", false},
        // Defined for the native side only.
        {"plugin:notification|notify", "main", false},
        {"plugin:autostart|enable", "main", false},
        // Unknown windows get nothing (pages from elsewhere never reach the
        // check: the host takes no call from them).
        {"plugin:app|version", "settings", false},
        {"plugin:Event|listen", "main", false},
    };
    // Command names and window labels are matched exactly. "plugin:Event|listen" differs from
    // "plugin:event|listen" only in case and is refused.
    for (const Case& c : cases) {
        auto decision = check_plugin_command(c.command, c.window);
        EXPECT_EQ(decision.has_value(), c.allowed) << c.command << " in " << c.window;
        if (!decision) {
            // Every refusal carries this exact message with the command name inside it.
            EXPECT_EQ(decision.error(), std::string("Command ") + c.command + " not allowed by ACL");
        }
    }
}

TEST(Capabilities, OpenerScopeAdmitsWebAndMailAddressesOnly)
{
    // Only the http, https, mailto and tel schemes pass.
    for (const char* url : {"https://example.org/x", "http://example.org", "mailto:a@b.c", "tel:+901234"})
        EXPECT_TRUE(opener_scope_allows(url)) << url;
    for (const char* url : {"file:///etc/passwd", "vornelix://localhost/", "javascript:alert(1)", "HTTPS://example.org",
                            "ftp://example.org", ""})
        EXPECT_FALSE(opener_scope_allows(url)) << url;
}

} // namespace
} // namespace vx
