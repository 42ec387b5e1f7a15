// The page's api module and the native side agree on every command: the
// same names, and for each the same argument keys in the same order.

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/program_commands.h"

namespace vx {
namespace {

using Commands = std::map<std::string, std::vector<std::string>>;

// Strips spaces, tabs and line breaks from both ends, so "  x \n" becomes "x". Text made only of
// these characters gives an empty string.
std::string trim(const std::string& text)
{
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Returns the index of the first non-space character at or after `at`, or text.size() if there is
// none.
std::size_t skip_space(const std::string& text, std::size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// Every `call("name")` and `call<T>("name", { key, other: value })` of the
// api module, with the keys of its argument object.
Commands page_commands(const std::string& source)
{
    Commands found;
    for (std::size_t at = source.find("call"); at != std::string::npos; at = source.find("call", at + 1)) {
        // Skips a match that is preceded by a letter, digit or underscore, so that names such as
        // `recall` are not counted.
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(source[at - 1])) || source[at - 1] == '_'))
            continue;
        std::size_t i = skip_space(source, at + 4);
        // Nesting depth runs 1, 2, 1, 0 across `<Record<string, string>>`, so the loop stops on
        // the final '>' and not on the inner one.
        if (i < source.size() && source[i] == '<') { // type arguments, possibly nested
            int depth = 0;
            for (; i < source.size(); ++i) {
                if (source[i] == '<')
                    ++depth;
                else if (source[i] == '>' && --depth == 0)
                    break;
            }
            i = skip_space(source, i + 1);
        }
        // A "call" that is not followed by '(' after optional type arguments is not a call, for
        // example `caller`.
        if (i >= source.size() || source[i] != '(')
            continue;
        i = skip_space(source, i + 1);
        if (i >= source.size() || (source[i] != '"' && source[i] != '\''))
            continue;
        const char quote = source[i];
        const std::size_t name_end = source.find(quote, i + 1);
        if (name_end == std::string::npos)
            continue;
        const std::string name = source.substr(i + 1, name_end - i - 1);
        std::vector<std::string> keys;
        i = skip_space(source, name_end + 1);
        if (i < source.size() && source[i] == ',') {
            i = skip_space(source, i + 1);
            const std::size_t close = source.find('}', i);
            if (i < source.size() && source[i] == '{' && close != std::string::npos) {
                std::stringstream fields(source.substr(i + 1, close - i - 1));
                // A trailing comma leaves a field that is only whitespace; it trims to empty and
                // is dropped.
                for (std::string field; std::getline(fields, field, ',');) {
                    // A shorthand key such as `paths` has no ':', so find returns npos and the
                    // whole field is kept as the key.
                    std::string key = trim(field.substr(0, field.find(':')));
                    if (!key.empty())
                        keys.push_back(key);
                }
            }
        }
        // If a name occurs again, its later key list replaces the earlier one.
        found[name] = keys;
    }
    return found;
}

TEST(PageCommands, TheApiModuleNamesExactlyTheRegisteredCommandsWithTheirKeys)
{
    // VX_SOURCE_DIR comes from the build, so the test reads the page's real source file.
    std::ifstream file(std::string(VX_SOURCE_DIR) + "/ui/src/api.ts");
    ASSERT_TRUE(file) << "ui/src/api.ts";
    std::stringstream text;
    text << file.rdbuf();
    Commands page = page_commands(text.str());

    const CommandTable table = program_commands({});
    Commands native;
    for (const CommandTable::Entry& entry : table.entries())
        native[std::string(entry.name)] = std::vector<std::string>(entry.keys.begin(), entry.keys.end());

    // The count is checked on its own, so that a table that has grown or shrunk is reported
    // directly.
    EXPECT_EQ(native.size(), 46u);
    // The maps are ordered by name, so command order does not matter; key order within each
    // command does.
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
    const CommandTable table = program_commands({});
    std::vector<std::string> tasks;
    for (const CommandTable::Entry& entry : table.entries())
        if (entry.run == CommandRun::task)
            tasks.emplace_back(entry.name);
    EXPECT_EQ(tasks,
              (std::vector<std::string>{"account_status", "account_sign_in", "list_running_apps", "list_installed_apps",
                                        "get_app_icons"}));
}

} // namespace
} // namespace vx
