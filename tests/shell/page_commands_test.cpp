// The page's api module and the native side agree on every command: the
// same names, and for each the same argument keys in the same order.

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/program_commands.h"

namespace vx {
namespace {

using Commands = std::map<std::string, std::vector<std::string>>;

std::string trim(const std::string& text)
{
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Every `call("name")` and `call<T>("name", { key, other: value })` of the
// api module, with the keys of its argument object.
Commands page_commands(const std::string& source)
{
    static const std::regex call_re(R"re(\bcall\s*(?:<[^()]*?>)?\(\s*["']([A-Za-z_]+)["']\s*(?:,\s*\{([^}]*)\})?)re");
    Commands found;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), call_re); it != std::sregex_iterator(); ++it) {
        std::vector<std::string> keys;
        std::stringstream fields((*it)[2].str());
        for (std::string field; std::getline(fields, field, ',');) {
            std::string key = trim(field.substr(0, field.find(':')));
            if (!key.empty())
                keys.push_back(key);
        }
        found[(*it)[1].str()] = keys;
    }
    return found;
}

TEST(PageCommands, TheApiModuleNamesExactlyTheRegisteredCommandsWithTheirKeys)
{
    std::ifstream file(std::string(VX_SOURCE_DIR) + "/ui/src/api.ts");
    ASSERT_TRUE(file) << "ui/src/api.ts";
    std::stringstream text;
    text << file.rdbuf();
    Commands page = page_commands(text.str());

    Commands native;
    for (const CommandTable::Entry& entry : program_commands({}).entries())
        native[std::string(entry.name)] = {entry.keys.begin(), entry.keys.end()};

    EXPECT_EQ(native.size(), 46u);
    EXPECT_EQ(page, native);
}

TEST(PageCommands, TheReaderFindsNamesAndKeysInEitherForm)
{
    Commands found = page_commands(R"ts(
  a: () => call<AppState>("get_state"),
  b: (x: string, y: boolean) =>
    call<Record<string, string>>("two_keys", { x, enabled: y }),
  c: (paths: string[]) => call('single', {
    paths,
  }),
)ts");
    EXPECT_EQ(found, (Commands{{"get_state", {}}, {"two_keys", {"x", "enabled"}}, {"single", {"paths"}}}));
}

// The commands that wait on the network or walk the disk run on the pool.
TEST(PageCommands, SlowCommandsRunOnThePool)
{
    std::vector<std::string> tasks;
    for (const CommandTable::Entry& entry : program_commands({}).entries())
        if (entry.run == CommandRun::task)
            tasks.emplace_back(entry.name);
    EXPECT_EQ(tasks, (std::vector<std::string>{"account_status", "account_sign_in", "list_running_apps",
                                               "list_installed_apps", "get_app_icons"}));
}

} // namespace
} // namespace vx
