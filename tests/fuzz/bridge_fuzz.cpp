// Fuzz target for the bridge's wire decisions: the routing of a new
// connection with the pairing decision and answer, the WebSocket upgrade
// decision, and the reader of the extension's messages. Every input goes
// through all of them; none may crash, and the answers keep their shape.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "enforce/bridge_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string token = "0123456789abcdef0123456789abcdef";

    if (vx::route_bridge_connection(input) == vx::BridgeRoute::pairing) {
        std::string answer = vx::pairing_answer(vx::pairing_allowed(input, 47821), token);
        if (!answer.starts_with("HTTP/1.1 "))
            std::abort();
    }
    for (const char* name : {"origin", "x-quor-extension", "host"}) {
        std::string value = vx::find_raw_header(input, name);
        if (value.size() > input.size())
            std::abort();
    }
    vx::BridgeVerdict verdict = vx::judge_bridge_request(input, token, 47821);
    if (verdict == vx::BridgeVerdict::accept && input.find("token=" + token) == std::string_view::npos)
        std::abort();
    if (auto message = vx::read_incoming(input)) {
        if (message->type.size() + message->browser.size() + message->domain.size() > input.size())
            std::abort();
        (void)vx::blocked_event_payload(message->domain);
    }
    return 0;
}
