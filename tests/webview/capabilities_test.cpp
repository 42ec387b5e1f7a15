#include "webview/capabilities.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Capabilities, ResolveToTheAllowedCommandTable)
{
    const auto& table = allowed_commands();
    EXPECT_EQ(table.size(), 102u);
    EXPECT_TRUE(
        std::is_sorted(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; }));
    std::vector<std::string> main_only, companion_only;
    int both = 0;
    for (const auto& entry : table) {
        ASSERT_FALSE(entry.grants.empty());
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

TEST(Capabilities, DecidePluginCommandsByWindowAndOrigin)
{
    struct Case {
        const char* command;
        const char* window;
        bool local;
        bool allowed;
    };
    const Case cases[] = {
        {"plugin:event|listen", "main", true, true},
        {"plugin:event|listen", "companion", true, true},
        {"plugin:app|version", "main", true, true},
        {"plugin:dialog|open", "main", true, true},
        {"plugin:dialog|open", "companion", true, false},
        {"plugin:opener|open_url", "companion", true, false},
        {"plugin:updater|check", "companion", true, false},
        {"plugin:window|start_dragging", "companion", true, true},
        {"plugin:window|start_dragging", "main", true, false},
        // Nothing that moves, sizes, shows, hides or closes a window.
        {"plugin:window|set_size", "main", true, false},
        {"plugin:window|hide", "companion", true, false},
        {"plugin:window|close", "main", true, false},
        // Defined for the native side only.
        {"plugin:notification|notify", "main", true, false},
        {"plugin:autostart|enable", "main", true, false},
        // A page from anywhere else gets nothing, and unknown windows neither.
        {"plugin:event|listen", "main", false, false},
        {"plugin:app|version", "settings", true, false},
        {"plugin:Event|listen", "main", true, false},
    };
    for (const Case& c : cases) {
        auto decision = check_plugin_command(c.command, c.window, c.local);
        EXPECT_EQ(decision.has_value(), c.allowed) << c.command << " in " << c.window;
        if (!decision) {
            EXPECT_EQ(decision.error(), std::string("Command ") + c.command + " not allowed by ACL");
        }
    }
}

TEST(Capabilities, OpenerScopeAdmitsWebAndMailAddressesOnly)
{
    for (const char* url : {"https://example.org/x", "http://example.org", "mailto:a@b.c", "tel:+901234"})
        EXPECT_TRUE(opener_scope_allows(url)) << url;
    for (const char* url : {"file:///etc/passwd", "vornelix://localhost/", "javascript:alert(1)", "HTTPS://example.org",
                            "ftp://example.org", ""})
        EXPECT_FALSE(opener_scope_allows(url)) << url;
}

} // namespace
} // namespace vx
