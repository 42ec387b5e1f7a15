#pragma once
// The one rule for a domain the hosts block may hold, shared by the engine
// (which domains to ask for) and the elevated writer (which to write).
// Inline so that the hosts-text reader stays buildable on its own.

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// 3 to 253 bytes of a-z, 0-9, "-" and ".", with a dot; every label between
// the dots is non-empty and neither begins nor ends with "-".
inline bool is_valid_hosts_domain(std::string_view domain)
{
    if (domain.size() < 3 || domain.size() > 253 || domain.find('.') == std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= domain.size()) {
        std::size_t end = domain.find('.', start);
        if (end == std::string_view::npos)
            end = domain.size();
        std::string_view label = domain.substr(start, end - start);
        if (label.empty() || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
                return false;
        start = end + 1;
    }
    return true;
}

// The domain with its ASCII letters lower-cased, when that is valid.
inline std::optional<std::string> hosts_domain_form(std::string_view domain)
{
    std::string lower(domain);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (!is_valid_hosts_domain(lower))
        return std::nullopt;
    return lower;
}

} // namespace vx
