/*
 * Parses strict semantic-version text into numbers, pre-release identifiers and build metadata,
 * then orders versions by precedence. The helpers check identifier characters, reject leading
 * zeros, convert numbers while refusing overflow, split on dots and compare single pre-release
 * identifiers.
 */
#include "webview/updater/version.h"

#include <algorithm>
#include <charconv>

namespace vx::updater {

namespace {

bool is_digits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

bool leading_zero(std::string_view digits)
{
    return digits.size() > 1 && digits.front() == '0';
}

// Rejects leading zeros ("01") and values past unsigned long long, which from_chars reports as out
// of range.
std::optional<unsigned long long> number(std::string_view s)
{
    if (!is_digits(s) || leading_zero(s))
        return std::nullopt;
    unsigned long long value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Keeps empty pieces: "a..b" gives "a", "", "b", and "" gives one empty piece, so the identifier
// checks catch empty identifiers.
std::vector<std::string_view> split_dots(std::string_view s)
{
    std::vector<std::string_view> parts;
    for (;;) {
        auto dot = s.find('.');
        parts.push_back(s.substr(0, dot));
        if (dot == std::string_view::npos)
            return parts;
        s.remove_prefix(dot + 1);
    }
}

// Numeric identifiers rank below alphanumeric ones; two alphanumeric ones compare by byte value,
// so "RC" ranks below "rc".
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b)
{
    const bool a_num = is_digits(a), b_num = is_digits(b);
    if (a_num && b_num) {
        // Equal-length digit strings compare as numbers; longer is larger.
        if (a.size() != b.size())
            return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (a_num != b_num)
        return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

} // namespace

std::optional<Version> parse_version(std::string_view text)
{
    Version version;
    // The build part is cut off first, so a '-' inside it, as in "1.0.0+a-b", is not taken as a
    // pre-release; "1.0.0+" fails on its empty identifier.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        std::string_view build = text.substr(plus + 1);
        for (std::string_view part : split_dots(build))
            if (!is_identifier(part))
                return std::nullopt;
        version.build = std::string(build);
        text = text.substr(0, plus);
    }
    // Only the first '-' splits, so "1.0.0-x-y" has the single identifier "x-y".
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        for (std::string_view part : split_dots(text.substr(dash + 1))) {
            if (!is_identifier(part) || (is_digits(part) && leading_zero(part)))
                return std::nullopt;
            version.prerelease.emplace_back(part);
        }
        text = text.substr(0, dash);
    }
    auto core = split_dots(text);
    if (core.size() != 3)
        return std::nullopt;
    auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::strong_ordering compare_versions(const Version& a, const Version& b)
{
    if (auto c = a.major <=> b.major; c != 0)
        return c;
    if (auto c = a.minor <=> b.minor; c != 0)
        return c;
    if (auto c = a.patch <=> b.patch; c != 0)
        return c;
    // When either list is empty, both empty means equal; otherwise the one without a pre-release
    // is greater, so 1.0.0 ranks above 1.0.0-rc.1.
    if (a.prerelease.empty() || b.prerelease.empty())
        return b.prerelease.size() == 0 && a.prerelease.size() == 0 ? std::strong_ordering::equal
            : a.prerelease.empty()                                  ? std::strong_ordering::greater
                                                                    : std::strong_ordering::less;
    const std::size_t n = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < n; ++i)
        if (auto c = compare_identifiers(a.prerelease[i], b.prerelease[i]); c != 0)
            return c;
    // When the lists are equal up to the shorter one, the longer ranks higher, so 1.0.0-alpha
    // ranks below 1.0.0-alpha.1.
    return a.prerelease.size() <=> b.prerelease.size();
}

} // namespace vx::updater
