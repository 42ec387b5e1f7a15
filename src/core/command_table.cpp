#include "core/command_table.h"

#include <algorithm>

#include "util/lang.h"

namespace vx {

void CommandTable::add_erased(std::string_view name, CommandRun run, std::vector<std::string_view> keys, Body body)
{
    assert(!find(name) && "a command is registered once");
    entries_.push_back(Entry{name, run, std::move(keys), std::move(body)});
}

const CommandTable::Entry* CommandTable::find(std::string_view name) const
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    return it == entries_.end() ? nullptr : &*it;
}

CommandResult CommandTable::invoke(Core& core, std::string_view name, const Json& args) const
{
    const Entry* entry = find(name);
    if (!entry)
        return std::unexpected(fill("command {} not found", {name}));
    CommandArgs reader(name, args);
    return entry->body(core, reader);
}

} // namespace vx
