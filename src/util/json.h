#pragma once
// Strict JSON reading shared by every file reader of the program, and the
// ordered writers. The strict reader refuses what nlohmann's own parser lets
// through: duplicate keys, a byte-order mark, and text after the value.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vx {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// One JSON value with only white space (space, tab, line feed, carriage
// return) around it. Refuses a byte-order mark, invalid UTF-8, a key given
// twice in one object and trailing text. Numbers keep their form: integers
// without fraction or exponent stay integers, everything else is a float.
std::optional<Json> parse_json_strict(std::string_view text);

// Compact form: no white space outside strings. Invalid UTF-8 in strings is
// written as U+FFFD.
std::string dump_compact(const OrderedJson& value);
// Pretty form: two spaces per level, "key": value, no final line break.
std::string dump_pretty(const OrderedJson& value);

// A record written either as an object (by key) or as an array (by
// position, in the record's key order). Unknown keys are ignored.
class RecordView {
public:
    // None when `value` is neither an object nor an array, or is an array
    // with more values than the record has keys.
    static std::optional<RecordView> of(const Json& value, std::span<const std::string_view> keys);

    // The value stored for `key`, or nullptr when it is missing.
    const Json* get(std::string_view key) const;
    bool has(std::string_view key) const { return get(key) != nullptr; }

private:
    RecordView(const Json& value, std::span<const std::string_view> keys) : value_(&value), keys_(keys) { }
    const Json* value_;
    std::span<const std::string_view> keys_;
};

// Typed reads of an optional member: a missing member (nullptr) leaves `out`
// unchanged and succeeds; a value of another type fails.
bool read_bool(const Json* value, bool& out);
bool read_string(const Json* value, std::string& out);
// A string or null (null gives none).
bool read_optional_string(const Json* value, std::optional<std::string>& out);
bool read_string_list(const Json* value, std::vector<std::string>& out);

// An integer without fraction or exponent within [min, max].
bool read_integer(const Json* value, std::int64_t min, std::int64_t max, std::int64_t& out);
bool read_unsigned(const Json* value, std::uint64_t max, std::uint64_t& out);

template <class U>
bool read_uint(const Json* value, U& out)
{
    static_assert(std::is_unsigned_v<U>);
    std::uint64_t wide = out;
    if (!read_unsigned(value, std::numeric_limits<U>::max(), wide))
        return false;
    out = static_cast<U>(wide);
    return true;
}

} // namespace vx
