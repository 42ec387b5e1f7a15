/*
 * Runs the WebSocket side of one bridge connection on the connection's own thread and io_context.
 * run_bridge_socket reads the HTTP upgrade under a deadline and lets judge_bridge_upgrade decide.
 * It then writes the refusal, or accepts and registers an outgoing queue and a client record in
 * BridgeState before handing control to Session. Session keeps one read pending and sends queued
 * texts one at a time, woken by the queue or by a 500 ms timer. The ticket always points at
 * whichever object holds the socket, and its stage moves from routing to unproven to proven. On
 * exit the sender and client are removed and the socket goes back to the connection.
 */
#include "enforce/bridge_session.h"

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "core/stats.h"
#include "enforce/bridge_net.h"
#include "enforce/bridge_protocol.h"
#include "enforce/bridge_upgrade.h"
#include "platform/event_names.h"
#include "platform/event_sink.h"
#include "util/clock.h"

namespace vx {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

// Separately bounds the head read, the refusal write and the accept handshake.
constexpr std::chrono::milliseconds kHandshakeLimit{5'000};
constexpr std::chrono::milliseconds kTurn{500};
// A send that takes longer than this means the extension stopped reading.
constexpr std::chrono::milliseconds kSendLimit{5'000};
// 64 KiB; with read_message_max a longer message fails the read and so ends the session.
constexpr std::size_t kMessageLimit = 64 * 1024;

// A missing sink drops the event, and any exception is swallowed so a failing sink never ends a
// session.
void emit(EventSink* events, std::string_view name, const OrderedJson& payload)
{
    if (!events)
        return;
    try {
        events->emit(name, payload);
    } catch (...) {
        // An event that can't be emitted is dropped.
    }
}

std::uint64_t now_ms(const BridgeLink& link)
{
    static const SystemClock system;
    return (link.clock ? *link.clock : static_cast<const Clock&>(system)).now_ms();
}

// The registered session: one read always pending, texts from the queue sent
// one at a time, each within kSendLimit. Everything runs on the session's
// own context, so only its thread touches the connection.
class Session {
public:
    // An answered keep-alive ping shows up as a pong, so an extension that only answers pings is
    // also proven.
    Session(websocket::stream<tcp::socket>& ws, asio::io_context& io, const BridgeLink& link, std::uint64_t id,
            std::shared_ptr<OutgoingQueue> queue, ConnectionTicket& ticket)
        : ws_(ws)
        , io_(io)
        , link_(link)
        , id_(id)
        , queue_(std::move(queue))
        , ticket_(ticket)
        , turn_(io)
        , send_deadline_(io)
    {
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::pong)
                ticket_.stage = ConnectionStage::proven;
        });
    }

    void run()
    {
        // The waker posts send_next onto this context, so a producer on another thread never
        // touches the stream. restart is needed because the earlier run_with_deadline left the
        // context stopped. Clearing the waker afterwards keeps later pushes from posting into this
        // Session.
        queue_->set_waker([this] { asio::post(io_, [this] { send_next(); }); });
        read_next();
        next_turn();
        send_next();
        io_.restart();
        io_.run();
        queue_->set_waker(nullptr);
    }

private:
    void read_next()
    {
        // Any read error ends the session: a closed or reset connection, Beast's idle timeout or
        // an oversized message. Binary messages are read and dropped, and the buffer is emptied
        // before the next read.
        ws_.async_read(input_, [this](boost::system::error_code ec, std::size_t) {
            if (ec)
                return end();
            if (ws_.got_text())
                handle(beast::buffers_to_string(input_.data()));
            input_.consume(input_.size());
            read_next();
        });
    }

    // The queue is also looked at every 500 ms, as a backstop to the waker.
    void next_turn()
    {
        turn_.expires_after(kTurn);
        turn_.async_wait([this](boost::system::error_code ec) {
            // end cancels this timer, so the backstop stops with the session.
            if (ec || ended_)
                return;
            send_next();
            next_turn();
        });
    }

    void send_next()
    {
        // sending_ keeps a single write in flight, since a Beast stream allows one at a time. take
        // with a zero wait returns at once when the queue is empty.
        if (ended_ || sending_)
            return;
        std::optional<std::string> text = queue_->take(std::chrono::milliseconds(0));
        if (!text)
            return;
        sending_ = true;
        // out_ keeps the text alive until the write completes.
        out_ = std::move(*text);
        send_deadline_.expires_after(kSendLimit);
        // If the deadline fires first, end closes the socket, which completes the pending write
        // with an error.
        send_deadline_.async_wait([this](boost::system::error_code ec) {
            if (!ec)
                end();
        });
        ws_.text(true);
        ws_.async_write(asio::buffer(out_), [this](boost::system::error_code ec, std::size_t) {
            sending_ = false;
            // The cancelled deadline's handler sees an error and does nothing.
            send_deadline_.cancel();
            if (ec)
                return end();
            send_next();
        });
    }

    void handle(const std::string& text)
    {
        std::optional<Incoming> message = read_incoming(text);
        if (!message)
            return;
        // Any well-formed message proves the session and refreshes lastSeenMs of this session's
        // client entry; only a hello with a non-empty browser renames that entry.
        ticket_.stage = ConnectionStage::proven;
        std::uint64_t now = now_ms(link_);
        link_.bridge->clients.with([&](std::vector<BridgeClient>& clients) {
            for (BridgeClient& client : clients) {
                if (client.id != id_)
                    continue;
                client.lastSeenMs = now;
                if (message->type == "hello" && !message->browser.empty())
                    client.browser = message->browser;
                break;
            }
        });
        if (message->type == "blocked") {
            if (link_.core)
                record_block(*link_.core, "site", message->domain);
            emit(link_.events, event_name::kBlocked, blocked_event_payload(message->domain));
        } else if (message->type == "hello")
            emit(link_.events, event_name::kBridgeChanged, nullptr);
    }

    void end()
    {
        // Runs once however many handlers fail. Closing the socket makes the pending read and
        // write complete with errors.
        if (ended_)
            return;
        ended_ = true;
        boost::system::error_code ignored;
        turn_.cancel();
        send_deadline_.cancel();
        beast::get_lowest_layer(ws_).close(ignored);
        // The WebSocket stream's own silence timer would hold the context
        // until it expires; nothing of this session runs after its end.
        io_.stop();
    }

    websocket::stream<tcp::socket>& ws_;
    asio::io_context& io_;
    const BridgeLink& link_;
    const std::uint64_t id_;
    std::shared_ptr<OutgoingQueue> queue_;
    ConnectionTicket& ticket_;
    asio::steady_timer turn_;
    asio::steady_timer send_deadline_;
    beast::flat_buffer input_;
    std::string out_;
    bool sending_ = false;
    bool ended_ = false;
};

} // namespace

void remove_bridge_client(BridgeState& bridge, std::uint64_t id, EventSink* events)
{
    // The sender goes first, so nothing more is queued for this id. Every entry with the id is
    // removed, and then the change is announced.
    bridge.senders.with([&](std::vector<BridgeSender>& senders) {
        std::erase_if(senders, [&](const BridgeSender& sender) { return sender.id == id; });
    });
    bridge.clients.with([&](std::vector<BridgeClient>& clients) {
        std::erase_if(clients, [&](const BridgeClient& client) { return client.id == id; });
    });
    emit(events, event_name::kBridgeChanged, nullptr);
}

void run_bridge_socket(BridgeConnection& connection, const BridgeLink& link)
{
    asio::io_context& io = *connection.io;
    tcp::socket& socket = connection.socket;
    BridgeState& bridge = *link.bridge;

    beast::flat_buffer buffer;
    http::request_parser<http::empty_body> parser;
    parser.header_limit(kRequestHeaderLimit);
    // Starts as an error so that only a completed read clears it.
    boost::system::error_code read_error = asio::error::timed_out;
    run_with_deadline(io, socket, kHandshakeLimit, [&] {
        http::async_read(socket, buffer, parser, [&](boost::system::error_code ec, std::size_t) { read_error = ec; });
    });
    if (read_error)
        return;
    Request request = parser.release();
    boost::system::error_code local_error;
    // The local port is the listener's bound port, which the Host header must name.
    std::uint16_t port = socket.local_endpoint(local_error).port();
    if (local_error)
        return;
    switch (judge_bridge_upgrade(request, bridge.token, port)) {
    case BridgeVerdict::no_answer:
        return;
    case BridgeVerdict::refuse:
        // The write's result is ignored because the connection is closed either way after this
        // returns.
        run_with_deadline(io, socket, kHandshakeLimit, [&] {
            asio::async_write(socket, asio::buffer(kBridgeRefusal.data(), kBridgeRefusal.size()),
                              [](boost::system::error_code, std::size_t) { });
        });
        return;
    case BridgeVerdict::accept:
        break;
    }

    // The token holder's session: from here on it gives way at the cap only
    // until its extension shows it is alive.
    ConnectionTicket& ticket = *connection.ticket;
    ticket.stage = ConnectionStage::unproven;
    websocket::stream<tcp::socket> ws(std::move(socket));
    // The stream now owns the socket, so the ticket is re-pointed there and an eviction closes the
    // live socket. give_back moves it back and restores the ticket before ws goes out of scope.
    ticket.socket = &beast::get_lowest_layer(ws);
    auto give_back = [&] {
        socket = std::move(beast::get_lowest_layer(ws));
        ticket.socket = &socket;
    };
    ws.read_message_max(kMessageLimit);
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = kHandshakeLimit; // also bounds the closing handshake
    // Beast pings after half its idle time and closes after the whole.
    timeouts.idle_timeout = 2 * connection.silence_limit;
    timeouts.keep_alive_pings = true;
    ws.set_option(timeouts);
    boost::system::error_code accept_error = asio::error::timed_out;
    run_with_deadline(io, beast::get_lowest_layer(ws), kHandshakeLimit,
                      [&] { ws.async_accept(request, [&](boost::system::error_code ec) { accept_error = ec; }); });
    if (accept_error) {
        give_back();
        return;
    }

    // fetch_add gives each session a distinct id, which ties its sender and client entries
    // together.
    std::uint64_t id = bridge.nextId.fetch_add(1);
    auto queue = std::make_shared<OutgoingQueue>();
    // The first state goes through the queue too, queued with the
    // registration, so the last state sent is the newest.
    register_bridge_sender(bridge, id, queue);
    // The entry starts with a default browser name, which a hello later replaces, and with now as
    // its last sighting.
    bridge.clients.with(
        [&](std::vector<BridgeClient>& clients) { clients.push_back(BridgeClient{"Tarayıcı", id, now_ms(link)}); });
    emit(link.events, event_name::kBridgeChanged, nullptr);

    // Returns only after end has stopped the context.
    Session(ws, io, link, id, queue, ticket).run();

    // Removal comes before give_back, while the socket still belongs to the stream, and
    // queue.reset drops this function's reference to the queue.
    remove_bridge_client(bridge, id, link.events);
    queue.reset();
    give_back();
}

} // namespace vx
