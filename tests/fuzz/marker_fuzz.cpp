// The session marker reader on any bytes: never crashes, and what it reads
// it writes back to a text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/session_marker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto marker = vx::parse_session_json(text);
    if (!marker)
        return 0;
    auto again = vx::parse_session_json(vx::dump_compact(vx::to_json(*marker)));
    if (!again || !(*again == *marker))
        std::abort();
    return 0;
}
