#pragma once
// The one rule for a domain the hosts block may hold, shared by the engine
// (which domains to ask for) and the elevated writer (which to write).
// Inline so that the hosts-text reader stays buildable on its own.

#include <algorithm>
#include <string_view>

namespace vx {

// 3 to 253 bytes of a-z, 0-9, "-" and ".", with a dot, neither first nor last.
inline bool is_valid_hosts_domain(std::string_view domain)
{
    if (domain.size() < 3 || domain.size() > 253)
        return false;
    if (domain.front() == '.' || domain.back() == '.' || domain.find('.') == std::string_view::npos)
        return false;
    return std::all_of(domain.begin(), domain.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

} // namespace vx
