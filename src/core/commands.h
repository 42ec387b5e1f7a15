#pragma once
// The core's page commands. The account and pickers layers register their
// own into the same table (account/commands.h, pickers/picker_commands.h).

#include <string_view>

#include "core/command_table.h"

namespace vx {

struct Core;

// The 40 commands whose bodies live in the core.
void register_core_commands(CommandTable& table);

// Runs one of the core's own commands, as tests and benchmarks of the core
// alone do; the program runs its assembled table.
CommandResult invoke_command(Core& core, std::string_view name, const Json& args);

} // namespace vx
