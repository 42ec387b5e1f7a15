#pragma once
// The upgrade decision on a request the WebSocket server has read. Only the
// bridge's own files include this.

#include <string_view>

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>

#include "enforce/bridge_protocol.h"

namespace vx {

using Request = boost::beast::http::request<boost::beast::http::empty_body>;

// Largest request header the bridge reads.
inline constexpr std::size_t kRequestHeaderLimit = 8 * 1024;

BridgeVerdict judge_bridge_upgrade(const Request& req, std::string_view token, std::uint16_t port);

} // namespace vx
