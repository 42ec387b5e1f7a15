#pragma once
// Every text the user sees exists in Turkish and English; one process-wide
// flag picks the half to show.

#include <atomic>
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vx {

// False (Turkish) until the settings are loaded. Written only through
// set_language_from; read when a text is made.
inline std::atomic<bool> LANG_EN{false};

// Only the exact text "en" selects English.
inline bool is_english(std::string_view language)
{
    return language == "en";
}
inline void set_language_from(std::string_view language)
{
    LANG_EN.store(is_english(language), std::memory_order_relaxed);
}

// The half of a Turkish/English pair that the flag selects.
inline std::string_view localize(std::string_view tr, std::string_view en)
{
    return LANG_EN.load(std::memory_order_relaxed) ? en : tr;
}

// A failure whose text is the half of a Turkish/English pair that the flag
// selects.
inline std::unexpected<std::string> localized_failure(std::string_view tr, std::string_view en)
{
    return std::unexpected(std::string(localize(tr, en)));
}

// Fills each "{}" of `pattern` with the next argument.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);

} // namespace vx
