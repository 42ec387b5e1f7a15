#pragma once
// Reading a JSON array of records, each by its own reader.

#include <utility>
#include <vector>

#include "util/json.h"

namespace vx {

// Replaces `out` with the records of `value`; false when `value` is not an
// array or `read_one` refuses an item (`out` is then left as it was).
template <class T, class ReadOne>
bool read_record_list(const Json& value, std::vector<T>& out, ReadOne read_one)
{
    if (!value.is_array())
        return false;
    std::vector<T> items;
    items.reserve(value.size());
    for (const Json& item : value) {
        T record{};
        if (!read_one(item, record))
            return false;
        items.push_back(std::move(record));
    }
    out = std::move(items);
    return true;
}

} // namespace vx
