/*
 * Converts the UTF-8 text to an ICU string, lower-cases it with root-locale rules, and converts it
 * back to UTF-8.
 */
#include "util/unicode.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vx {

std::string to_lower(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string out;
    unicode.toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

} // namespace vx
