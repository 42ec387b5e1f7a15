#pragma once
// The page's 46 commands: one dispatcher from a command name and its JSON
// arguments to a JSON result or the finished error text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace vx {

struct Core;

// Where a command runs: on the thread that delivers the call, or as a task
// whose work goes to the pool of blocking workers.
enum class CommandRun { main, task };

// None when `name` is not one of the 46 names (compared byte for byte).
std::optional<CommandRun> command_run(std::string_view name);
// The 46 names in the page's order.
const std::vector<std::string_view>& command_names();

// Reads the page's arguments by key. A missing key or a value of the wrong
// JSON type stops the call with an English text naming the key and the
// command, before any body runs.
class CommandArgs {
public:
    CommandArgs(std::string_view command, const Json& args) : command_(command), args_(args) { }

    bool read(std::string_view key, std::string& out);
    bool read(std::string_view key, bool& out);
    // Integers written without fraction or exponent, within the type's range.
    bool read(std::string_view key, std::uint32_t& out);
    bool read(std::string_view key, std::uint8_t& out);
    bool read(std::string_view key, std::vector<std::uint8_t>& out);
    bool read(std::string_view key, std::vector<std::string>& out);
    // A string, null or no key at all; the last two give none.
    bool read(std::string_view key, std::optional<std::string>& out);

    // The text of the first failed read.
    const std::string& error() const { return error_; }

private:
    const Json* find(std::string_view key) const;
    bool fail(std::string_view key, std::string reason);

    std::string_view command_;
    const Json& args_;
    std::string error_;
};

// Runs one command to its end on the calling thread, task commands
// included (their caller moves them to the blocking pool). An unknown name
// is refused with a text naming it; the body of a known one never runs with
// bad arguments.
std::expected<OrderedJson, std::string> invoke_command(Core& core, std::string_view name, const Json& args);

} // namespace vx
