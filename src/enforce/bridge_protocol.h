#pragma once
// The bridge's wire decisions, apart from any socket so that they can be
// tested and fuzzed alone: routing of a new connection, the pairing answer,
// the WebSocket upgrade decision and the extension's messages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/json.h"

namespace vx {

// The value of the first header line of `raw` named `name` (ASCII case
// folded), trimmed; empty when there is none.
std::string find_raw_header(std::string_view raw, std::string_view name);

// A connection whose first bytes are "GET /pair" is a pairing request.
enum class BridgeRoute { pairing, websocket };
BridgeRoute route_bridge_connection(std::string_view head);
// A pairing request is answered with the token when it carries
// "X-Quor-Extension: 1", an extension Origin or none, and a Host that names
// this listener on the loopback (so a page that rebinds its domain to
// 127.0.0.1 can't read the token).
bool pairing_allowed(std::string_view head, std::uint16_t port);
// A Host value that names the listener on `port` of the loopback.
bool names_this_listener(std::string_view host, std::uint16_t port);
std::string pairing_answer(bool allowed, std::string_view token);

// One message from the extension: an object with "type" (required),
// "browser" and "domain", all strings, or an array of one to three strings
// in that order.
struct Incoming {
    std::string type;
    std::string browser;
    std::string domain;
};

// None when the text is not such a message.
std::optional<Incoming> read_incoming(std::string_view text);

// {"kind":"site","name":domain,"ruleId":domain}
OrderedJson blocked_event_payload(std::string_view domain);

// How a connection that is not a pairing request is answered: no answer
// when it is no complete WebSocket upgrade request (RFC 6455's server
// checks), the refusal without exactly one token piece in the query that
// carries the token, without an extension Origin or without a Host naming
// the listener on `port` (as pairing asks), otherwise the upgrade.
enum class BridgeVerdict { no_answer, refuse, accept };
// The same decision the session makes, on raw request bytes.
BridgeVerdict judge_bridge_request(std::string_view raw, std::string_view token, std::uint16_t port);

// The bytes of the refusal: status 403, no header lines, body "yetkisiz".
inline constexpr std::string_view kBridgeRefusal = "HTTP/1.1 403 Forbidden\r\n\r\nyetkisiz";

} // namespace vx
