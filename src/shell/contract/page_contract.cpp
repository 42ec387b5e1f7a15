// Writes the page's contract with the native side: every command with the
// keys of its arguments (the program's command table and the plugin
// commands) and every event with its payload's type. The page's check
// (ui/src/contract.test.ts) compares its api module and event list with it.
//
//     page_contract OUTPUT.json

#include <cstdio>
#include <string>

#include "platform/event_names.h"
#include "platform/file_io.h"
#include "shell/program_commands.h"
#include "util/json.h"
#include "webview/config.h"
#include "webview/plugin_commands.h"
#include "webview/updater/updater.h"

namespace {

using vx::OrderedJson;

OrderedJson key_list(const auto& keys)
{
    OrderedJson list = OrderedJson::array();
    for (std::string_view key : keys)
        list.push_back(std::string(key));
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: page_contract OUTPUT.json\n", stderr);
        return 2;
    }
    const vx::CommandTable table = vx::program_commands({});
    OrderedJson contract = OrderedJson::object();
    OrderedJson& commands = contract["commands"] = OrderedJson::object();
    for (const vx::CommandTable::Entry& entry : table.entries())
        commands[std::string(entry.name)] = key_list(entry.keys);
    // The updater answers its commands only when they run.
    vx::updater::Updater updater(vx::updater::program_updater_settings(vx::updater_config()));
    const vx::PluginCommands plugin_table = vx::program_plugin_commands(updater);
    OrderedJson& plugins = contract["pluginCommands"] = OrderedJson::object();
    for (const vx::PluginCommands::Entry& entry : plugin_table.entries())
        plugins[std::string(entry.name)] = key_list(entry.keys);
    OrderedJson& events = contract["events"] = OrderedJson::object();
    for (const vx::EventInfo& event : vx::kEvents)
        events[std::string(event.name)] = std::string(event.payload);

    if (auto written = vx::write_file_atomic(argv[1], vx::dump_pretty(contract) + "\n"); !written) {
        std::fprintf(stderr, "page_contract: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
