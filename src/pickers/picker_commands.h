#pragma once
// The program pickers' three commands, all on the blocking pool.

namespace vx {

class CommandTable;

// list_running_apps, list_installed_apps and get_app_icons.
void register_picker_commands(CommandTable& table);

} // namespace vx
