// The hosts-file rewrite on any text: the first bytes pick domains, the
// rest is the file. Rewriting twice changes nothing more, removing leaves
// no block, and the scan finds exactly the block's base domains.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "enforce/hosts_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const pool[] = {"a.com", "b.org", "m.c.net", "www.d.io", "Bad.com", "x", "e-f.co"};
    std::vector<std::string> domains;
    std::size_t used = 0;
    if (size > 0) {
        std::size_t count = data[0] % 5;
        used = 1;
        for (; used <= count && used < size; ++used)
            domains.push_back(pool[data[used] % std::size(pool)]);
    }
    std::string_view text(reinterpret_cast<const char*>(data) + used, size - used);

    std::string once = vx::rewrite_hosts_text(text, domains);
    if (vx::rewrite_hosts_text(once, domains) != once)
        std::abort();
    std::string removed = vx::rewrite_hosts_text(once, {});
    if (!vx::scan_hosts_text(removed).empty() || vx::rewrite_hosts_text(removed, {}) != removed)
        std::abort();

    std::vector<std::string> expected;
    for (const auto& d : vx::valid_domains(domains))
        if (!d.starts_with("www.") && !d.starts_with("m."))
            expected.push_back(d);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    if (vx::scan_hosts_text(once) != expected)
        std::abort();
    return 0;
}
