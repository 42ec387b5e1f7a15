#pragma once
// Reading a command's JSON arguments by key, with the English texts the
// page shows when a key is missing or of the wrong type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace vx {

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
    // Any value as sent, null for no key: for an argument whose parts the
    // body reads leniently itself (a file dialog's filters).
    bool read(std::string_view key, Json& out);

    // The text of the first failed read.
    const std::string& error() const { return error_; }

private:
    const Json* find(std::string_view key) const;
    bool fail(std::string_view key, std::string reason);

    std::string_view command_;
    const Json& args_;
    std::string error_;
};

} // namespace vx
