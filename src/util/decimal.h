#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vx {

// An unsigned 32-bit decimal number: digits only, an optional leading "+",
// no sign otherwise, no white space.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

} // namespace vx
