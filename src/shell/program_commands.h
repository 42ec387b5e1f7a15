#pragma once
// The program's command table: the core's commands and those the account
// and pickers layers register.

#include <functional>

#include "core/command_table.h"

namespace vx {

struct Core;

// `core` gives the program's Core once it exists (for the account's sync
// after a sign-in).
CommandTable program_commands(std::function<Core*()> core);

} // namespace vx
