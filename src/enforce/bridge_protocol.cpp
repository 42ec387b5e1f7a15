/*
 * Makes the bridge's wire decisions from bytes and parsed requests, with no socket involved. A
 * pairing request is recognised by its first bytes and checked by scanning raw header lines. Any
 * other request must first pass the WebSocket upgrade checks, then show an extension Origin,
 * exactly one matching token piece and a Host naming this listener. read_incoming accepts a text
 * frame only when it is strict JSON whose fields are strings. judge_bridge_request runs the same
 * upgrade verdict on raw bytes through a Beast parser, so the session and a test reach one
 * decision.
 */
#include "enforce/bridge_protocol.h"

#include <array>

#include <boost/beast/http.hpp>

#include "enforce/bridge_upgrade.h"
#include "util/unicode.h"

namespace vx {

namespace http = boost::beast::http;

std::string find_raw_header(std::string_view raw, std::string_view name)
{
    while (!raw.empty()) {
        std::size_t end = raw.find('\n');
        std::string_view line = raw.substr(0, end);
        // When no newline remains, the rest is the last line and raw empties, so the loop ends
        // after it.
        raw = end == std::string_view::npos ? std::string_view() : raw.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (ascii_iequals(trim_white_space(line.substr(0, colon)), name))
            return std::string(trim_white_space(line.substr(colon + 1)));
    }
    // A missing header and an empty value both give an empty string, so callers treat them alike.
    return {};
}

BridgeRoute route_bridge_connection(std::string_view head)
{
    // Only the prefix is compared, so "GET /pairing" also routes to pairing.
    return head.size() > 8 && head.starts_with("GET /pair") ? BridgeRoute::pairing : BridgeRoute::websocket;
}

bool pairing_allowed(std::string_view head, std::uint16_t port)
{
    // The trimmed value must be exactly "1"; a missing header reads as empty and refuses.
    if (find_raw_header(head, "x-quor-extension") != "1")
        return false;
    std::string origin = find_raw_header(head, "origin");
    // A missing Origin passes, while a present one must start with an extension scheme, so a web
    // page's Origin refuses.
    if (!origin.empty() && !origin.starts_with("chrome-extension://") && !origin.starts_with("moz-extension://"))
        return false;
    return names_this_listener(find_raw_header(head, "host"), port);
}

bool names_this_listener(std::string_view host, std::uint16_t port)
{
    std::string suffix = ":" + std::to_string(port);
    return ascii_iequals(host, "127.0.0.1" + suffix) || ascii_iequals(host, "localhost" + suffix);
}

std::string pairing_answer(bool allowed, std::string_view token)
{
    if (!allowed)
        return "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    // Content-Length is the token's byte count and the body is the token alone, with no trailing
    // newline.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(token.size())
        + "\r\nConnection: close\r\n\r\n" + std::string(token);
}

namespace {

// Splits the Connection value at commas, spaces and tabs and looks for "upgrade" in any case.
// Empty items between separators are compared and simply fail. The loop runs while start <= size
// so that an item reaching the end is still checked: "keep-alive, Upgrade" yields "keep-alive", ""
// and "Upgrade", and returns true.
bool lists_upgrade(std::string_view connection)
{
    std::size_t start = 0;
    while (start <= connection.size()) {
        std::size_t end = connection.find_first_of(", \t", start);
        if (end == std::string_view::npos)
            end = connection.size();
        if (ascii_iequals(connection.substr(start, end - start), "upgrade"))
            return true;
        start = end + 1;
    }
    return false;
}

// RFC 6455's server checks; a request that fails them gets no answer. The
// key's length and Host are checked here too, so that the WebSocket server
// never writes an error answer of its own.
bool is_websocket_upgrade(const Request& req)
{
    // A missing header gives an empty view, so a missing Connection, Upgrade, version or key fails
    // the check below.
    auto field = [&](http::field name) -> std::string_view {
        auto it = req.find(name);
        return it == req.end() ? std::string_view() : std::string_view(it->value().data(), it->value().size());
    };
    std::string_view key = field(http::field::sec_websocket_key);
    // Beast stores the version as major*10+minor, so 11 means HTTP/1.1 or later. A key longer than
    // 24 characters fails here.
    return req.method() == http::verb::get && req.version() >= 11 && req.count(http::field::host) > 0
        && lists_upgrade(field(http::field::connection)) && ascii_iequals(field(http::field::upgrade), "websocket")
        && field(http::field::sec_websocket_version) == "13" && !key.empty() && key.size() <= 24;
}

std::string visible_origin(const Request& req)
{
    // An Origin holding a control byte other than tab, or a byte above 0x7e, counts as absent; it
    // then fails the extension test and the request is refused.
    auto it = req.find(http::field::origin);
    if (it == req.end())
        return {};
    std::string_view value(it->value().data(), it->value().size());
    for (unsigned char c : value) {
        if (c != '\t' && (c < 0x20 || c > 0x7e))
            return {};
    }
    return std::string(value);
}

// Exactly one piece of the query names a token, and it is ours: a second
// one would leave it open which of them counts.
bool has_token_piece(std::string_view target, std::string_view token)
{
    // A target without '?' has no query and fails.
    std::size_t question = target.find('?');
    if (question == std::string_view::npos)
        return false;
    std::string_view query = target.substr(question + 1);
    std::string wanted = "token=" + std::string(token);
    int token_pieces = 0;
    bool ours = false;
    std::size_t start = 0;
    while (true) {
        std::size_t end = query.find('&', start);
        std::string_view piece
            = query.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Each piece starting with "token=" is counted and compared exactly, with no
        // percent-decoding. With token "abc", "?token=abc&x=1" counts 1 and matches, while
        // "?token=abc&token=abc" counts 2 and fails.
        if (piece.starts_with("token=")) {
            ++token_pieces;
            ours = piece == wanted;
        }
        if (end == std::string_view::npos)
            return token_pieces == 1 && ours;
        start = end + 1;
    }
}

std::string_view first_host(const Request& req)
{
    // Only the first Host field counts; is_websocket_upgrade has already required at least one.
    auto it = req.find(http::field::host);
    return it == req.end() ? std::string_view() : std::string_view(it->value().data(), it->value().size());
}

} // namespace

BridgeVerdict judge_bridge_upgrade(const Request& req, std::string_view token, std::uint16_t port)
{
    // A request that fails any upgrade check gets no answer at all. A valid upgrade that lacks any
    // of the three proofs gets the refusal.
    if (!is_websocket_upgrade(req))
        return BridgeVerdict::no_answer;
    std::string origin = visible_origin(req);
    std::string_view target(req.target().data(), req.target().size());
    bool extension = origin.starts_with("chrome-extension://") || origin.starts_with("moz-extension://");
    bool ours = extension && has_token_piece(target, token) && names_this_listener(first_host(req), port);
    return ours ? BridgeVerdict::accept : BridgeVerdict::refuse;
}

std::optional<Incoming> read_incoming(std::string_view text)
{
    static constexpr std::array<std::string_view, 3> keys{"type", "browser", "domain"};
    // Text that is not strict JSON, and an empty array, are rejected before RecordView::of maps
    // the value onto the three keys in order.
    std::optional<Json> value = parse_json_strict(text);
    if (!value)
        return std::nullopt;
    if (value->is_array() && value->empty())
        return std::nullopt;
    std::optional<RecordView> view = RecordView::of(*value, keys);
    if (!view || !view->has("type"))
        return std::nullopt;
    Incoming message;
    // Each field must pass read_string, so a field of the wrong kind rejects the whole message.
    if (!read_string(view->get("type"), message.type) || !read_string(view->get("browser"), message.browser)
        || !read_string(view->get("domain"), message.domain))
        return std::nullopt;
    return message;
}

OrderedJson blocked_event_payload(std::string_view domain)
{
    // The insertion order kind, name, ruleId is kept, and the domain fills both name and ruleId.
    OrderedJson payload = OrderedJson::object();
    payload["kind"] = "site";
    payload["name"] = domain;
    payload["ruleId"] = domain;
    return payload;
}

BridgeVerdict judge_bridge_request(std::string_view raw, std::string_view token, std::uint16_t port)
{
    // Uses the same header limit as the session's read. Anything short of a complete request, and
    // any parse error, gives no answer, as a failed read does in the session.
    http::request_parser<http::empty_body> parser;
    parser.header_limit(kRequestHeaderLimit);
    parser.eager(true);
    boost::system::error_code ec;
    parser.put(boost::asio::buffer(raw.data(), raw.size()), ec);
    if (ec || !parser.is_done())
        return BridgeVerdict::no_answer;
    return judge_bridge_upgrade(parser.get(), token, port);
}

} // namespace vx
