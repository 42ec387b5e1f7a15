/*
 * Finds a command by name and runs its typed body on a reader over the JSON arguments.
 */
#include "core/command_table.h"

#include "util/lang.h"

namespace vx {

CommandResult CommandTable::invoke(Core& core, std::string_view name, const Json& args) const
{
    const Entry* entry = find(name);
    if (!entry)
        return std::unexpected(fill("command {} not found", {name}));
    CommandArgs reader(name, args);
    return entry->body(core, reader);
}

} // namespace vx
