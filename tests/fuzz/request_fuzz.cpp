// The hosts request reader on any bytes: never crashes, and a request it
// reads survives being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "enforce/hosts_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto req = vx::parse_hosts_request(text);
    if (!req)
        return 0;
    auto again = vx::parse_hosts_request(vx::hosts_request_text(req->domains));
    if (!again || again->domains != req->domains)
        std::abort();
    return 0;
}
