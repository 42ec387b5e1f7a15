/*
 * Checks each argument of a page command against the JSON type its reader expects and copies it
 * out, turning a missing key or a mismatch into one English error text. Each `read` looks the key
 * up through `find`, validates it, and on trouble calls `fail`, which keeps only the first text.
 * Callers chain reads, stop at the first false, then show `error()`.
 */
#include "util/command_args.h"

#include <expected>
#include <limits>

#include "util/lang.h"

namespace vx {
namespace {

// How a JSON value shows in an argument error.
std::string describe(const Json& value)
{
    // The text names the JSON kind and, for scalars, the value itself: a 7 shows as integer `7`,
    // and a list shows only as sequence.
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return fill("boolean `{}`", {value.get<bool>() ? "true" : "false"});
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer:
        return fill("integer `{}`", {value.dump()});
    case Json::value_t::number_float:
        return fill("floating point `{}`", {value.dump()});
    case Json::value_t::string:
        // Dumped compact, with non-ASCII left as it is; the replace handler keeps a string holding
        // invalid UTF-8 from throwing while the error is built.
        return fill("string {}", {value.dump(-1, ' ', false, Json::error_handler_t::replace)});
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    default:
        return "value";
    }
}

// An unsigned integer of at most `max`, or the reason it is not one.
std::expected<std::uint64_t, std::string> unsigned_value(const Json& value, std::uint64_t max, std::string_view type)
{
    std::uint64_t out = 0;
    if (read_unsigned(&value, max, out))
        return out;
    // A value that read_unsigned refuses but that is still an integer is out of range, so 300 for
    // a u8 gives invalid value: integer `300`, expected u8. Anything else, such as a float or a
    // string, is reported as the wrong type.
    if (value.is_number_integer())
        return std::unexpected(fill("invalid value: {}, expected {}", {describe(value), type}));
    return std::unexpected(fill("invalid type: {}, expected {}", {describe(value), type}));
}

} // namespace

const Json* CommandArgs::find(std::string_view key) const
{
    // Arguments that are not an object have no keys, so every required read then reports its key
    // as missing.
    if (!args_.is_object())
        return nullptr;
    auto it = args_.find(key);
    return it == args_.end() ? nullptr : &*it;
}

bool CommandArgs::fail(std::string_view key, std::string reason)
{
    // Later failures keep the first text, so error() names the read that failed first; false is
    // returned so a read can end with return fail(...).
    if (error_.empty())
        error_ = fill("invalid args `{}` for command `{}`: {}", {key, command_, reason});
    return false;
}

bool CommandArgs::read(std::string_view key, std::string& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    if (!value->is_string())
        return fail(key, fill("invalid type: {}, expected a string", {describe(*value)}));
    out = value->get<std::string>();
    return true;
}

bool CommandArgs::read(std::string_view key, bool& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    if (!value->is_boolean())
        return fail(key, fill("invalid type: {}, expected a boolean", {describe(*value)}));
    out = value->get<bool>();
    return true;
}

bool CommandArgs::read(std::string_view key, std::uint32_t& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    auto number = unsigned_value(*value, std::numeric_limits<std::uint32_t>::max(), "u32");
    if (!number)
        return fail(key, number.error());
    // The bound passed to unsigned_value keeps the value within u32, so the cast loses no bits.
    out = static_cast<std::uint32_t>(*number);
    return true;
}

bool CommandArgs::read(std::string_view key, std::uint8_t& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    auto number = unsigned_value(*value, std::numeric_limits<std::uint8_t>::max(), "u8");
    if (!number)
        return fail(key, number.error());
    out = static_cast<std::uint8_t>(*number);
    return true;
}

bool CommandArgs::read(std::string_view key, std::vector<std::uint8_t>& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    if (!value->is_array())
        return fail(key, fill("invalid type: {}, expected a sequence", {describe(*value)}));
    // Items are collected apart and moved out only when all of them pass, so a bad element leaves
    // out as it was.
    std::vector<std::uint8_t> items;
    for (const Json& item : *value) {
        auto number = unsigned_value(item, std::numeric_limits<std::uint8_t>::max(), "u8");
        if (!number)
            return fail(key, number.error());
        items.push_back(static_cast<std::uint8_t>(*number));
    }
    out = std::move(items);
    return true;
}

bool CommandArgs::read(std::string_view key, std::vector<std::string>& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    if (!value->is_array())
        return fail(key, fill("invalid type: {}, expected a sequence", {describe(*value)}));
    std::vector<std::string> items;
    for (const Json& item : *value) {
        if (!item.is_string())
            return fail(key, fill("invalid type: {}, expected a string", {describe(item)}));
        items.push_back(item.get<std::string>());
    }
    out = std::move(items);
    return true;
}

bool CommandArgs::read(std::string_view key, std::optional<std::string>& out)
{
    const Json* value = find(key);
    // Null and an absent key both mean none and never fail.
    if (!value || value->is_null()) {
        out.reset();
        return true;
    }
    if (!value->is_string())
        return fail(key, fill("invalid type: {}, expected a string or null", {describe(*value)}));
    out = value->get<std::string>();
    return true;
}

bool CommandArgs::read(std::string_view key, Json& out)
{
    const Json* value = find(key);
    // Never fails: the value is copied whole, and a missing key becomes null, like an explicit
    // null.
    out = value ? *value : Json(nullptr);
    return true;
}

} // namespace vx
