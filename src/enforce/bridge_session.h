#pragma once
// The extension bridge's WebSocket session ends through here.

#include <cstdint>

#include "core/bridge_state.h"

namespace vx {

class EventSink;

// Removes the session's sender and client and emits "bridge-changed".
void remove_bridge_client(BridgeState& bridge, std::uint64_t id, EventSink* events);

} // namespace vx
