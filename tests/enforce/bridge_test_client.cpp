/*
 * Helpers for the bridge tests. RunningBridge starts a BridgeServer on a loopback port picked by
 * the system, passing it links to the helper's own bridge state, event sink and clock; its
 * destructor stops the server and waits for every connection to close. RawClient writes arbitrary
 * bytes and reads them back under a deadline. WsClient is a Boost.Beast WebSocket client. Each
 * client owns its own io_context and has no thread, so its reads and writes progress only while
 * one of its methods is running. pairing_request assembles a raw HTTP head for the pairing
 * endpoint.
 */
#include "bridge_test_client.h"

#include <deque>
#include <stdexcept>
#include <thread>
#include <utility>

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace vx::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

RunningBridge::RunningBridge(BridgeLimits limits, Core* core)
{
    // Port 0 lets the system choose a free port.
    auto listener = bind_bridge_listener(0);
    if (!listener)
        throw std::runtime_error("no loopback port");
    server = BridgeServer::start(std::move(*listener), BridgeLink{bridge, &events, &clock, core}, std::move(limits));
}

RunningBridge::~RunningBridge()
{
    // Stopping first, then waiting for connections to drain, keeps sessions from using the sink
    // and clock once the destructor body ends.
    server->stop();
    wait_idle();
}

bool RunningBridge::wait_idle(std::chrono::milliseconds limit)
{
    // Returns false if connections remain when the limit passes.
    return eventually([&] { return server->open_connections() == 0; }, limit);
}

namespace {

// What one bounded read found.
enum class ReadOutcome { data, closed, timed_out };

} // namespace

struct RawClient::Impl {
    asio::io_context io;
    tcp::socket socket{io};

    // Appends to `got` whatever one read brings before `end`.
    ReadOutcome read_some(std::string& got, std::chrono::steady_clock::time_point end)
    {
        char buffer[4096];
        bool done = false;
        boost::system::error_code result;
        std::size_t n = 0;
        // A previous run may have left the context stopped, and run_until would then do nothing.
        io.restart();
        socket.async_read_some(asio::buffer(buffer), [&](boost::system::error_code ec, std::size_t size) {
            done = true;
            result = ec;
            n = size;
        });
        io.run_until(end);
        // On timeout the read is cancelled and the context run again. This lets the handler run
        // with operation_aborted before `buffer`, `done` and the other locals it references go out
        // of scope.
        if (!done) {
            boost::system::error_code ignored;
            socket.cancel(ignored);
            io.restart();
            io.run();
        }
        // Any bytes that arrived before an error are kept too.
        got.append(buffer, n);
        if (result == asio::error::operation_aborted)
            return ReadOutcome::timed_out;
        // Any error other than cancellation, end of stream included, counts as closed.
        return result ? ReadOutcome::closed : ReadOutcome::data; // an end or a reset alike
    }
};

RawClient::RawClient(std::uint16_t port) : impl_(std::make_unique<Impl>())
{
    boost::system::error_code ec;
    impl_->socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
    if (ec)
        throw std::runtime_error("connect failed");
}

RawClient::~RawClient()
{
    close();
}

void RawClient::close()
{
    boost::system::error_code ignored;
    impl_->socket.close(ignored);
}

void RawClient::set_receive_buffer(int bytes)
{
    boost::system::error_code ignored;
    impl_->socket.set_option(asio::socket_base::receive_buffer_size(bytes), ignored);
}

void RawClient::send(std::string_view bytes)
{
    boost::system::error_code ignored; // a server that has closed takes no more
    asio::write(impl_->socket, asio::buffer(bytes.data(), bytes.size()), ignored);
}

// Returns "" when the peer closed without sending. It returns nullopt if the deadline passes while
// the connection is open, dropping whatever arrived.
std::optional<std::string> RawClient::read_until_closed(std::chrono::milliseconds limit)
{
    std::string got;
    auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        switch (impl_->read_some(got, end)) {
        case ReadOutcome::data:
            continue;
        case ReadOutcome::closed:
            return got;
        case ReadOutcome::timed_out:
            return std::nullopt;
        }
    }
}

// Returns everything received before the deadline or the close, without telling the two apart.
std::string RawClient::read_for(std::chrono::milliseconds limit)
{
    std::string got;
    auto end = std::chrono::steady_clock::now() + limit;
    while (impl_->read_some(got, end) == ReadOutcome::data) {
    }
    return got;
}

struct WsClient::Impl {
    asio::io_context io;
    websocket::stream<tcp::socket> ws{io};
    beast::flat_buffer buffer;
    std::deque<std::string> texts;
    bool ok = false;
    bool reading = false;
    bool ended = false;

    // Keeps one read outstanding at a time, and the reading flag stops a second one from starting.
    // Text messages are queued while binary ones are dropped. The first error sets ended and stops
    // the loop.
    void read_next()
    {
        reading = true;
        ws.async_read(buffer, [this](boost::system::error_code ec, std::size_t) {
            reading = false;
            if (ec) {
                ended = true;
                return;
            }
            if (ws.got_text())
                texts.push_back(beast::buffers_to_string(buffer.data()));
            buffer.consume(buffer.size());
            read_next();
        });
    }

    // Runs handlers one at a time until `done` holds, and returns false at the deadline. When no
    // work is left the context stops, so it is restarted and polled again until time runs out.
    template <class Done>
    bool run_until(Done done, std::chrono::milliseconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        io.restart();
        while (!done()) {
            auto left = end - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero())
                return false;
            if (io.run_one_for(left) == 0 && io.stopped())
                io.restart();
        }
        return true;
    }
};

WsClient::WsClient(std::uint16_t port, std::string target, std::string origin) : impl_(std::make_unique<Impl>())
{
    auto& ws = impl_->ws;
    boost::system::error_code ec;
    ws.next_layer().connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
    if (ec)
        return;
    // With an empty origin no Origin header is sent.
    ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& req) {
        if (!origin.empty())
            req.set(beast::http::field::origin, origin);
    }));
    bool done = false;
    ws.async_handshake("127.0.0.1:" + std::to_string(port), target, [&](boost::system::error_code e) {
        done = true;
        impl_->ok = !e;
    });
    impl_->run_until([&] { return done; }, 5s);
}

WsClient::~WsClient()
{
    boost::system::error_code ignored;
    // Closing the socket aborts any outstanding read. The poll then runs that handler while impl_,
    // which it captures, is still alive.
    impl_->ws.next_layer().close(ignored);
    impl_->io.restart();
    impl_->io.poll();
}

bool WsClient::ok() const
{
    return impl_->ok;
}

void WsClient::send_text(const std::string& text)
{
    bool done = false;
    impl_->ws.text(true);
    // Write errors are ignored; a send on a closed connection simply finishes.
    impl_->ws.async_write(asio::buffer(text), [&](boost::system::error_code, std::size_t) { done = true; });
    impl_->run_until([&] { return done; }, 3s);
}

std::optional<std::string> WsClient::next_text(std::chrono::milliseconds limit)
{
    // A new read starts only when none is outstanding, the stream has not ended and nothing is
    // already queued.
    if (!impl_->reading && !impl_->ended && impl_->texts.empty())
        impl_->read_next();
    impl_->run_until([&] { return !impl_->texts.empty() || impl_->ended; }, limit);
    // nullopt means the limit passed or the stream ended with nothing queued.
    if (impl_->texts.empty())
        return std::nullopt;
    std::string text = std::move(impl_->texts.front());
    impl_->texts.pop_front();
    return text;
}

bool WsClient::close_handshake(std::chrono::milliseconds limit)
{
    bool done = false;
    boost::system::error_code result;
    impl_->ws.async_close(websocket::close_code::normal, [&](boost::system::error_code ec) {
        done = true;
        result = ec;
    });
    // Also waits for the outstanding read to finish, which happens once the server's close frame
    // arrives. True needs both to finish within the limit and the close to succeed.
    return impl_->run_until([&] { return done && !impl_->reading; }, limit) && !result;
}

bool WsClient::closed_by_server(std::chrono::milliseconds limit)
{
    if (!impl_->reading && !impl_->ended)
        impl_->read_next();
    // Texts that arrive meanwhile are queued for next_text.
    return impl_->run_until([&] { return impl_->ended; }, limit);
}

std::string pairing_request(std::uint16_t port, const std::vector<std::string>& headers, std::string_view request_line)
{
    std::string request(request_line);
    // The Host port must match the server's port.
    request += "\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const std::string& header : headers)
        request += header + "\r\n";
    return request + "\r\n";
}

} // namespace vx::test
