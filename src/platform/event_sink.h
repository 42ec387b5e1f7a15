#pragma once

#include <string_view>

#include "util/json.h"

namespace vx {

// Events to the page in every window and to the program's native listeners.
// Emitting only queues; it never waits for a window.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit(std::string_view event, const OrderedJson& payload) = 0;
};

} // namespace vx
