/*
 * Decodes and encodes UTF-8 by hand around next_code_point, which every scanning helper here uses.
 * It turns any malformed, truncated, overlong, surrogate or out-of-range sequence into U+FFFD and
 * moves one byte forward, so each loop advances and stops at the text's end. Trimming, validation,
 * sanitizing, counting and prefix cutting all walk the text with it.
 */
#include "util/unicode.h"

namespace vx {

bool is_white_space(char32_t c)
{
    // clang-format off
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
    // clang-format on
}

// Requires pos < text.size(); callers check this before each call.
char32_t next_code_point(std::string_view text, std::size_t& pos)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // A continuation byte (0x80 to 0xBF) as lead gives length 0 and is refused. Leads above 0xF4
    // would exceed U+10FFFF.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // Example: "é" is C3 A9, so c = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        // Only the lead byte is consumed, so this byte is decoded again as a possible lead.
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms such as C0 80 (decodes to 0, below 0x80) as well as surrogates.
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return c;
}

// Expects a code point of at most U+10FFFF. Example: U+00E9 takes the two-byte branch and gives C3
// A9.
void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string_view trim_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!is_white_space(next_code_point(text, next)))
            break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        // Steps back over at most three continuation bytes, the most a valid sequence has.
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4)
            --start;
        std::size_t pos = start;
        char32_t c = next_code_point(text, pos);
        // The decode must end exactly at end. A malformed tail stops the trim and stays in the
        // result.
        if (pos != end || !is_white_space(c))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// Bytes outside A-Z, including every byte of a multi-byte UTF-8 sequence, are left unchanged.
std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool is_valid_utf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t before = pos;
        // A genuine U+FFFD in the text is three bytes long (EF BF BD), so it advances by three and
        // passes. Only a one-byte advance marks an error.
        if (next_code_point(text, pos) == 0xFFFD && pos - before == 1
            && static_cast<unsigned char>(text[before]) >= 0x80)
            return false;
    }
    return true;
}

std::string sanitize_utf8(std::string_view text)
{
    // Valid text is returned as a plain copy. Otherwise each bad byte becomes its own U+FFFD: "a",
    // FF, "b" gives "a", EF BF BD, "b".
    if (is_valid_utf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t pos = 0;
    while (pos < text.size())
        append_utf8(out, next_code_point(text, pos));
    return out;
}

// Each malformed byte counts as one code point.
std::size_t code_point_count(std::string_view text)
{
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        next_code_point(text, pos);
        ++count;
    }
    return count;
}

// Stops only at code point boundaries, so a valid sequence is never cut in half. A count of 0
// gives an empty view.
std::string_view first_code_points(std::string_view text, std::size_t count)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos < text.size(); ++i)
        next_code_point(text, pos);
    return text.substr(0, pos);
}

} // namespace vx
