/*
 * Builds parsed values through a SAX builder that assembles the same tree as nlohmann's DOM
 * parser, but stops on a repeated object key. Any refusal, whether from the builder, the library
 * or the strict end check, makes parse_json_strict give none. The dump functions write ordered
 * values. RecordView reads one record from either an object or a positional array. The read_
 * functions check one optional member's type and range, and write their output only when the
 * member is present and acceptable.
 */
#include "util/json.h"

#include <algorithm>
#include <vector>

namespace vx {
namespace {

// Builds a DOM like nlohmann's own SAX DOM parser, but fails on a key that an
// object already holds.
class StrictDomBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit StrictDomBuilder(Json& root) : root_(root) { }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
    // The number's original text is ignored; only the parsed double is kept.
    bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
    bool string(string_t& v) { return put(Json(std::move(v))); }
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t)
    {
        Json* object = put_container(Json::object());
        if (!object)
            return false;
        stack_.push_back(object);
        return true;
    }
    bool key(string_t& k)
    {
        // Events arrive only while an object or array is open, so stack_ is not empty here.
        Json& object = *stack_.back();
        // The member is created at once with a null placeholder, so a second identical key in the
        // same object is found by contains. The following value event overwrites the placeholder
        // through pending_key_. Object members of nlohmann's default map keep their addresses when
        // later keys are inserted.
        if (object.contains(k))
            return false;
        pending_key_ = &object[k];
        return true;
    }
    bool end_object()
    {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        Json* array = put_container(Json::array());
        if (!array)
            return false;
        stack_.push_back(array);
        return true;
    }
    bool end_array()
    {
        stack_.pop_back();
        return true;
    }
    // Returning false makes sax_parse return false instead of throwing, so syntax errors and
    // invalid UTF-8 both end as none.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool put(Json&& value) { return put_container(std::move(value)) != nullptr; }

    // Returns where the value now lives, so a container can be pushed on stack_. Values only ever
    // go into the top of the stack. A push_back that reallocates an array therefore moves only
    // finished elements, never a container still on the stack.
    Json* put_container(Json&& value)
    {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *pending_key_ = std::move(value);
        return pending_key_;
    }

    Json& root_;
    std::vector<Json*> stack_;
    Json* pending_key_ = nullptr;
};

} // namespace

std::optional<Json> parse_json_strict(std::string_view text)
{
    // nlohmann skips a byte-order mark silently; the program's files must not have one.
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    Json root;
    StrictDomBuilder builder(root);
    bool ok = false;
    try {
        // The last argument asks for strict mode, so anything other than white space after the one
        // value is an error. The catch also turns a thrown library exception into none.
        ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    // root may hold a partly built tree when the builder refused midway, so it is dropped.
    if (!ok)
        return std::nullopt;
    return root;
}

std::string dump_compact(const OrderedJson& value)
{
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string dump_pretty(const OrderedJson& value)
{
    return value.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<RecordView> RecordView::of(const Json& value, std::span<const std::string_view> keys)
{
    if (value.is_object())
        return RecordView(value, keys);
    // A shorter array is allowed: with keys {"id","name","tag"}, the array [7,"x"] gives nullptr
    // for "tag".
    if (value.is_array() && value.size() <= keys.size())
        return RecordView(value, keys);
    return std::nullopt;
}

const Json* RecordView::get(std::string_view key) const
{
    if (value_->is_object()) {
        auto it = value_->find(key);
        return it == value_->end() ? nullptr : &*it;
    }
    // In an array the key's position in keys_ picks the element. A key that is not in keys_, or
    // whose index is past the array's end, reads as missing. The view stores pointers to the value
    // and the key span, so both must outlive it.
    auto position = std::find(keys_.begin(), keys_.end(), key);
    auto index = static_cast<std::size_t>(position - keys_.begin());
    if (position == keys_.end() || index >= value_->size())
        return nullptr;
    return &(*value_)[index];
}

bool read_bool(const Json* value, bool& out)
{
    if (!value)
        return true;
    if (!value->is_boolean())
        return false;
    out = value->get<bool>();
    return true;
}

bool read_string(const Json* value, std::string& out)
{
    if (!value)
        return true;
    if (!value->is_string())
        return false;
    out = value->get<std::string>();
    return true;
}

bool read_optional_string(const Json* value, std::optional<std::string>& out)
{
    if (!value)
        return true;
    // Null clears out, unlike a missing member, which keeps the earlier value.
    if (value->is_null()) {
        out.reset();
        return true;
    }
    if (!value->is_string())
        return false;
    out = value->get<std::string>();
    return true;
}

bool read_string_list(const Json* value, std::vector<std::string>& out)
{
    if (!value)
        return true;
    if (!value->is_array())
        return false;
    // Collecting into a local vector leaves out untouched on failure: ["a",1] fails and out keeps
    // its old list.
    std::vector<std::string> items;
    items.reserve(value->size());
    for (const Json& item : *value) {
        if (!item.is_string())
            return false;
        items.push_back(item.get<std::string>());
    }
    out = std::move(items);
    return true;
}

bool read_integer(const Json* value, std::int64_t min, std::int64_t max, std::int64_t& out)
{
    if (!value)
        return true;
    // nlohmann stores non-negative integers as unsigned, so only max needs checking. A negative
    // max refuses every such value: with the range [-10,-1], the value 5 fails.
    if (value->is_number_unsigned()) {
        auto v = value->get<std::uint64_t>();
        if (max < 0 || v > static_cast<std::uint64_t>(max))
            return false;
        out = static_cast<std::int64_t>(v);
        return true;
    }
    if (value->is_number_integer()) {
        auto v = value->get<std::int64_t>();
        if (v < min || v > max)
            return false;
        out = v;
        return true;
    }
    // Floats fail even when whole, so 3.0 or 1e2 is refused.
    return false;
}

bool read_unsigned(const Json* value, std::uint64_t max, std::uint64_t& out)
{
    if (!value)
        return true;
    if (value->is_number_unsigned()) {
        auto v = value->get<std::uint64_t>();
        if (v > max)
            return false;
        out = v;
        return true;
    }
    // nlohmann stores non-negative integers as unsigned; a signed one here is negative.
    if (value->is_number_integer()) {
        auto v = value->get<std::int64_t>();
        // The sign check comes first, so -1 is refused before the cast would turn it into a huge
        // value.
        if (v < 0 || static_cast<std::uint64_t>(v) > max)
            return false;
        out = static_cast<std::uint64_t>(v);
        return true;
    }
    return false;
}

} // namespace vx
