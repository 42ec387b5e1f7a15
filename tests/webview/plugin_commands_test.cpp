#include "webview/plugin_commands.h"

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "webview/capabilities.h"
#include "webview/dialog.h"
#include "webview/updater/updater.h"

namespace vx {
namespace {

// The updater is declared before the table so it is already built when program_plugin_commands is
// given it.
struct PluginTable : ::testing::Test {
    updater::Updater updater{updater::program_updater_settings(updater_config())};
    PluginCommands table = program_plugin_commands(updater);
    // The product name and identifier set here are what the app commands in the argument test
    // answer.
    AppContext context = [] {
        AppContext c;
        c.product_name = "Vornelix";
        c.identifier = "com.sarn.quintarello";
        return c;
    }();
    test::RecordingEvents events;

    // Runs a command as the window "main". A refusal from admit comes back as the error text.
    // Otherwise the entry runs once with these arguments. A reply without a value means the
    // command did not answer at once, which fails the test and yields "no answer".
    CommandResult run(std::string_view name, const Json& args)
    {
        auto admitted = table.admit(name, "main");
        if (!admitted)
            return std::unexpected(admitted.error());
        PluginCall call{context, "main", {}, events, {}};
        PluginReply reply = PluginCommands::run(**admitted, call, args);
        EXPECT_TRUE(reply.has_value()) << name << " answers at once";
        return reply.value_or(std::unexpected(std::string("no answer")));
    }
};

// The capability tables are asked first, then the registry; what the page
// may call and what exists are two different refusals.
TEST_F(PluginTable, AdmitsByWindowThenByName)
{
    // A null refusal means the name must be admitted for that window.
    struct Case {
        const char* name;
        const char* window;
        const char* refusal; // none: admitted
    };
    // clang-format off
    const Case cases[] = {
        {"plugin:app|version",           "main",      nullptr},
        {"plugin:event|listen",          "companion", nullptr},
        {"plugin:window|start_dragging", "companion", nullptr},
        {"plugin:updater|check",         "main",      nullptr},
        {"plugin:window|start_dragging", "main",      "Command plugin:window|start_dragging not allowed by ACL"},
        {"plugin:dialog|open",           "companion", "Command plugin:dialog|open not allowed by ACL"},
        {"plugin:updater|install",       "companion", "Command plugin:updater|install not allowed by ACL"},
        {"plugin:window|close",          "main",      "Command plugin:window|close not allowed by ACL"},
        // Granted to every window, but nothing of ours answers it.
        {"plugin:app|bundle_type",       "main",      "command plugin:app|bundle_type not found"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A capability refusal reads "Command … not allowed by ACL". A granted name with no entry
        // in the registry reads "command … not found". The bundle_type case keeps the two causes
        // apart.
        auto admitted = table.admit(c.name, c.window);
        if (!c.refusal) {
            ASSERT_TRUE(admitted) << c.name << " in " << c.window << ": " << admitted.error();
            EXPECT_EQ((*admitted)->name, c.name);
        } else {
            ASSERT_FALSE(admitted) << c.name << " in " << c.window;
            EXPECT_EQ(admitted.error(), c.refusal);
        }
    }
}

// Every command we answer is granted to some window, and the updater waits
// on the network on the pool while the rest run on the main thread.
TEST_F(PluginTable, ListsEachCommandWithItsThreadAndKeys)
{
    // Each entry must be granted to main or to companion, and must run on the pool exactly when
    // its name starts with "plugin:updater|".
    for (const auto& entry : table.entries()) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(check_plugin_command(entry.name, "main") || check_plugin_command(entry.name, "companion"));
        EXPECT_EQ(entry.run == PluginRun::pool, entry.name.starts_with("plugin:updater|"));
    }
    // An absent name yields "(missing)", so a failed comparison shows that the entry is not there
    // rather than an empty list.
    auto keys = [&](std::string_view name) {
        const auto* entry = table.find(name);
        return entry ? entry->keys : std::vector<std::string_view>{"(missing)"};
    };
    // Keys are compared in order, and the updater's check reads no key at all.
    EXPECT_EQ(keys("plugin:opener|open_url"), (std::vector<std::string_view>{"url"}));
    EXPECT_EQ(keys("plugin:dialog|open"), (std::vector<std::string_view>{"title", "filters"}));
    EXPECT_EQ(keys("plugin:updater|download"), (std::vector<std::string_view>{"version"}));
    EXPECT_EQ(keys("plugin:updater|download_and_install"), (std::vector<std::string_view>{"version"}));
    EXPECT_EQ(keys("plugin:updater|check"), std::vector<std::string_view>{});
}

TEST_F(PluginTable, ReadsArgumentsBeforeTheBodyRuns)
{
    EXPECT_EQ(run("plugin:app|version", Json::object()), OrderedJson("0.3.1"));
    EXPECT_EQ(run("plugin:app|name", Json::object()), OrderedJson("Vornelix"));
    // A key the command does not read is ignored, not refused.
    EXPECT_EQ(run("plugin:app|identifier", Json{{"ignored", 1}}), OrderedJson("com.sarn.quintarello"));
    // Argument errors name the key and the command after its "|", then the reason: a missing key
    // here, a value of the wrong type in the next case.
    EXPECT_EQ(run("plugin:opener|open_url", Json::object()).error(),
              "invalid args `url` for command `open_url`: command open_url missing required key url");
    EXPECT_EQ(run("plugin:opener|open_url", Json{{"url", 5}}).error(),
              "invalid args `url` for command `open_url`: invalid type: integer `5`, expected a string");
    // Outside the opener's scope nothing is opened.
    EXPECT_EQ(run("plugin:opener|open_url", Json{{"url", "file:///etc/passwd"}}).error(),
              "Not allowed to open url file:///etc/passwd");
    // The missing version is reported before anything of the updater runs, since arguments are
    // read before the body.
    EXPECT_EQ(run("plugin:updater|download_and_install", Json::object()).error(),
              "invalid args `version` for command `download_and_install`: command download_and_install missing "
              "required key version");
}

// The file picker takes what it can use of the page's options and leaves
// out the rest, as the page's own picker expects.
TEST(OpenFileOptions, TakeWhatTheyCanUse)
{
    // Trace: the first filter keeps "exe" and "desktop" and drops the number 5. The second has no
    // name and an empty list. The third has a name that is not a string, so it becomes nullopt
    // while "sh" stays. The fourth, whose extensions are not a list, and the fifth, not an object,
    // are left out, which leaves 3.
    Json filters = Json::parse(R"([
        {"name": "Programs", "extensions": ["exe", 5, "desktop"]},
        {"extensions": []},
        {"name": 3, "extensions": ["sh"]},
        {"name": "no list", "extensions": "exe"},
        "not a filter"
    ])");
    OpenFileOptions options = open_file_options("Pick a program", filters);
    EXPECT_EQ(options.title, "Pick a program");
    ASSERT_EQ(options.filters.size(), 3u);
    EXPECT_EQ(options.filters[0].name, "Programs");
    EXPECT_EQ(options.filters[0].extensions, (std::vector<std::string>{"exe", "desktop"}));
    EXPECT_EQ(options.filters[1].name, std::nullopt);
    EXPECT_TRUE(options.filters[1].extensions.empty());
    EXPECT_EQ(options.filters[2].name, std::nullopt);
    EXPECT_EQ(options.filters[2].extensions, std::vector<std::string>{"sh"});

    // A title that is not a string becomes "", and null filters give none.
    OpenFileOptions none = open_file_options(7, Json(nullptr));
    EXPECT_EQ(none.title, "");
    EXPECT_TRUE(none.filters.empty());
}

} // namespace
} // namespace vx
