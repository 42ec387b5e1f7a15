/*
 * Builds the command table in a fixed order: the core's commands, the account's with the Core
 * getter, then the pickers'.
 */
#include "shell/program_commands.h"

#include <utility>

#include "account/commands.h"
#include "core/commands.h"
#include "pickers/picker_commands.h"

namespace vx {

CommandTable program_commands(std::function<Core*()> core)
{
    CommandTable table;
    register_core_commands(table);
    register_account_commands(table, std::move(core));
    register_picker_commands(table);
    return table;
}

} // namespace vx
