#include "bridge_test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

RunningBridge::RunningBridge(BridgeLimits limits)
{
    auto listener = bind_bridge_listener(0);
    if (!listener)
        throw std::runtime_error("no loopback port");
    server = BridgeServer::start(std::move(*listener), BridgeLink{bridge, &events, &clock}, std::move(limits));
}

RunningBridge::~RunningBridge()
{
    server->stop();
    wait_idle();
}

bool RunningBridge::wait_idle(std::chrono::milliseconds limit)
{
    return eventually([&] { return server->open_connections() == 0; }, limit);
}

RawClient::RawClient(std::uint16_t port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("connect failed");
}

RawClient::~RawClient() { close(); }

void RawClient::close()
{
    if (fd_ != -1)
        ::close(fd_);
    fd_ = -1;
}

void RawClient::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::optional<std::string> RawClient::read_until_closed(std::chrono::milliseconds limit)
{
    std::string got;
    auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buffer[4096];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return got; // closed (or reset) by the server
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string RawClient::read_for(std::chrono::milliseconds limit)
{
    std::string got;
    auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return got;
        char buffer[4096];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return got;
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

struct WsClient::Impl {
    asio::io_context io;
    websocket::stream<tcp::socket> ws{io};
    beast::flat_buffer buffer;
    std::deque<std::string> texts;
    bool ok = false;
    bool reading = false;
    bool ended = false;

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
    impl_->ws.next_layer().close(ignored);
    impl_->io.restart();
    impl_->io.poll();
}

bool WsClient::ok() const { return impl_->ok; }

void WsClient::send_text(const std::string& text)
{
    bool done = false;
    impl_->ws.text(true);
    impl_->ws.async_write(asio::buffer(text), [&](boost::system::error_code, std::size_t) { done = true; });
    impl_->run_until([&] { return done; }, 3s);
}

std::optional<std::string> WsClient::next_text(std::chrono::milliseconds limit)
{
    if (!impl_->reading && !impl_->ended && impl_->texts.empty())
        impl_->read_next();
    impl_->run_until([&] { return !impl_->texts.empty() || impl_->ended; }, limit);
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
    return impl_->run_until([&] { return done && !impl_->reading; }, limit) && !result;
}

bool WsClient::closed_by_server(std::chrono::milliseconds limit)
{
    if (!impl_->reading && !impl_->ended)
        impl_->read_next();
    return impl_->run_until([&] { return impl_->ended; }, limit);
}

std::string pairing_request(std::uint16_t port, const std::vector<std::string>& headers,
                            std::string_view request_line)
{
    std::string request(request_line);
    request += "\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const std::string& header : headers)
        request += header + "\r\n";
    return request + "\r\n";
}

} // namespace vx::test
