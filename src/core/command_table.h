#pragma once
// The page's commands by name. Each is registered once, with a typed body:
// the keys name the JSON arguments, in the order of the body's parameters
// after Core&, and the parameter types say how each is read. Adding a
// command is one `add` and its body.
//
//     table.add("rename_profile", CommandRun::main, {"id", "name"},
//               [](Core& core, std::string id, std::string name) -> CommandResult { ... });

#include <expected>
#include <string>
#include <string_view>

#include "util/json.h"
#include "util/typed_commands.h"

namespace vx {

struct Core;

using CommandResult = std::expected<OrderedJson, std::string>;

// Where a command runs: on the thread that delivers the call, or on the
// pool of blocking workers.
enum class CommandRun { main, task };

class CommandTable : public TypedCommands<Core&, CommandResult, CommandRun> {
public:
    // Runs one command to its end on the calling thread, task commands
    // included (their caller moves them to the pool). An unknown name is
    // refused with a text naming it.
    CommandResult invoke(Core& core, std::string_view name, const Json& args) const;
};

} // namespace vx
