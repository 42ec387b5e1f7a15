#pragma once
// Unicode text helpers. Strings are UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// True for the characters with the Unicode White_Space property.
bool is_white_space(char32_t c);
// Removes White_Space characters from both ends.
std::string_view trim_white_space(std::string_view text);

// Unicode lower-casing without language rules (root locale). Capital I with
// dot above has no single lower-case form across systems; map it first where
// it matters.
std::string to_lower(std::string_view text);
// Lower-cases the ASCII letters A-Z only.
std::string ascii_lower(std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);

bool is_valid_utf8(std::string_view text);
// Invalid sequences become U+FFFD.
std::string sanitize_utf8(std::string_view text);
std::size_t code_point_count(std::string_view text);
// The first `count` code points (all of them when there are fewer).
std::string_view first_code_points(std::string_view text, std::size_t count);

// Decodes the code point at `pos` and advances it; invalid bytes give U+FFFD
// and advance by one.
char32_t next_code_point(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);

} // namespace vx
