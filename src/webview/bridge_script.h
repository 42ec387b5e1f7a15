#pragma once

#include <string_view>

namespace vx {

// The user script injected at document start into every page of our
// scheme: window.__VX__ with invoke, listen and unlisten. Replies and
// events come back as JSON text inside a JSON string and are parsed on the
// page, so no payload is ever spliced into script.
extern const std::string_view kBridgeScript;

} // namespace vx
