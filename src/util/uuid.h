#pragma once
// Version-4 UUIDs from the operating system's random source.

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace vx {

// Fills `out` from the operating system's random source.
std::expected<void, std::string> random_bytes(std::span<std::byte> out);

// 32 lowercase hexadecimal digits, no hyphens.
std::expected<std::string, std::string> uuid_v4_hex();
// The 36-character lowercase form 8-4-4-4-12.
std::expected<std::string, std::string> uuid_v4_hyphenated();

} // namespace vx
