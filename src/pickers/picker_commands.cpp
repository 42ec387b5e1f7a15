/*
 * Registers the three picker queries as task commands. get_app_icons takes its "paths" argument as
 * a string list, and no handler uses the Core.
 */
#include "pickers/picker_commands.h"

#include <string>
#include <vector>

#include "core/command_table.h"
#include "pickers/pickers.h"

namespace vx {

void register_picker_commands(CommandTable& table)
{
    table.add("list_running_apps", CommandRun::task, [](Core&) -> CommandResult { return list_running_apps_json(); });
    table.add("list_installed_apps", CommandRun::task,
              [](Core&) -> CommandResult { return list_installed_apps_json(); });
    table.add("get_app_icons", CommandRun::task, {"paths"},
              [](Core&, std::vector<std::string> paths) -> CommandResult { return get_app_icons_json(paths); });
}

} // namespace vx
