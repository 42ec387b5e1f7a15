#include "enforce/bridge_listener.h"

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

#include "enforce/bridge_net.h"
#include "enforce/bridge_protocol.h"
#include "util/unicode.h" // sanitize_utf8

namespace vx {

namespace {

constexpr std::chrono::milliseconds kRouteLimit{5'000};
constexpr std::size_t kPeekBytes = 2'048;

} // namespace

BridgeListener::BridgeListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { }
BridgeListener::BridgeListener(BridgeListener&&) noexcept = default;
BridgeListener& BridgeListener::operator=(BridgeListener&&) noexcept = default;
BridgeListener::~BridgeListener() = default;

std::uint16_t BridgeListener::port() const
{
    boost::system::error_code ec;
    tcp::endpoint local = impl_->acceptor.local_endpoint(ec);
    return ec ? 0 : local.port();
}

std::expected<BridgeListener, std::error_code> bind_bridge_listener(std::uint16_t port)
{
    auto impl = std::make_unique<BridgeListener::Impl>();
    boost::system::error_code ec;
    impl->acceptor.open(tcp::v4(), ec);
    if (ec)
        return std::unexpected(std::error_code(ec));
    if (std::error_code failed = make_uninheritable(impl->acceptor.native_handle()))
        return std::unexpected(failed);
    // Without it a restart soon after an extension paired finds its port
    // taken for a minute and moves to the next one.
    (void)allow_rebind_after_close(impl->acceptor);
    impl->acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
    if (!ec)
        impl->acceptor.listen(128, ec);
    if (ec)
        return std::unexpected(std::error_code(ec));
    return BridgeListener(std::move(impl));
}

std::optional<BridgeListener> bind_first_free_bridge_port(std::uint16_t first, std::uint16_t last)
{
    for (unsigned port = first; port <= last; ++port) {
        auto listener = bind_bridge_listener(static_cast<std::uint16_t>(port));
        if (listener)
            return std::move(*listener);
    }
    return std::nullopt;
}

void close_bridge_socket(tcp::socket& socket)
{
    boost::system::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

// --- the accept thread ------------------------------------------------------

struct BridgeServer::Thread {
    std::thread thread;
};

std::unique_ptr<BridgeServer> BridgeServer::start(BridgeListener listener, BridgeLink link, BridgeLimits limits)
{
    std::unique_ptr<BridgeServer> server(new BridgeServer);
    server->port_ = listener.port();
    server->listener_ = std::move(listener.impl_);
    server->link_ = std::move(link);
    if (!limits.start_thread) {
        limits.start_thread = [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
    }
    server->limits_ = std::move(limits);
    server->table_ = std::make_shared<ConnectionTable>();
    server->thread_ = std::make_unique<Thread>();
    server->thread_->thread = std::thread([s = server.get()] { s->accept_loop(); });
    return server;
}

BridgeServer::~BridgeServer()
{
    stop();
}

void BridgeServer::stop()
{
    if (!thread_ || !thread_->thread.joinable())
        return;
    asio::post(listener_->io, [this] {
        boost::system::error_code ignored;
        listener_->acceptor.close(ignored);
    });
    thread_->thread.join();
}

int BridgeServer::open_connections() const
{
    std::lock_guard lock(table_->mutex);
    return static_cast<int>(table_->open.size());
}

namespace {

// The oldest connection that is not yet given way and is at `stage`.
std::shared_ptr<ConnectionTicket> oldest_at(ConnectionTable& table, ConnectionStage stage)
{
    for (const auto& ticket : table.open)
        if (!ticket->evicted && ticket->stage.load() == stage)
            return ticket;
    return nullptr;
}

// Under the table's mutex: makes room for one more connection, or says
// there is none. A connection given way is closed on its own thread and
// leaves the table when that thread ends.
bool make_room(ConnectionTable& table, int max_connections)
{
    auto live = std::count_if(table.open.begin(), table.open.end(), [](const auto& t) { return !t->evicted; });
    if (live < max_connections)
        return true;
    auto victim = oldest_at(table, ConnectionStage::routing);
    if (!victim)
        victim = oldest_at(table, ConnectionStage::unproven);
    if (!victim)
        return false;
    victim->evicted = true;
    asio::post(*victim->io, [victim] {
        if (victim->socket)
            close_bridge_socket(*victim->socket);
    });
    return true;
}

} // namespace

void BridgeServer::accept_loop()
{
    tcp::acceptor& acceptor = listener_->acceptor;
    std::function<void()> next = [&] {
        auto connection = std::make_shared<BridgeConnection>();
        acceptor.async_accept(connection->socket, [&, connection](boost::system::error_code ec) {
            if (!acceptor.is_open())
                return;
            if (!ec)
                admit(connection);
            next();
        });
    };
    next();
    listener_->io.run();
}

void BridgeServer::admit(const std::shared_ptr<BridgeConnection>& connection)
{
    auto table = table_;
    std::shared_ptr<ConnectionTicket> ticket = connection->ticket;
    ticket->io = connection->io.get();
    connection->silence_limit = limits_.silence_limit;
    ticket->socket = &connection->socket;
    {
        std::lock_guard lock(table->mutex);
        if (!make_room(*table, limits_.max_connections)) {
            close_bridge_socket(connection->socket);
            return;
        }
        table->open.push_back(ticket);
    }
    auto leave = [table, ticket] {
        std::lock_guard lock(table->mutex);
        table->open.remove(ticket);
    };
    BridgeLink link = link_;
    try {
        limits_.start_thread([connection, link, leave] {
            handle_bridge_connection(*connection, link);
            // Before the connection and its context go, so that no eviction
            // is posted to a context that no longer exists.
            leave();
        });
    } catch (...) {
        // No thread for it: the connection is closed and accepting goes on.
        close_bridge_socket(connection->socket);
        leave();
    }
}

std::unique_ptr<BridgeServer> start_bridge(BridgeLink link)
{
    auto listener = bind_first_free_bridge_port();
    if (!listener)
        return nullptr;
    link.bridge->port = listener->port();
    return BridgeServer::start(std::move(*listener), std::move(link));
}

void handle_bridge_connection(BridgeConnection& connection, const BridgeLink& link)
{
    asio::io_context& io = *connection.io;
    tcp::socket& socket = connection.socket;

    // Wait for the first byte, then peek at what has arrived. (An
    // asynchronous peek would leave the reactor believing the connection
    // drained, and the WebSocket server's first read would then wait for
    // data that has already come.)
    std::array<char, kPeekBytes> peek{};
    boost::system::error_code peek_error = asio::error::timed_out;
    std::size_t peeked = 0;
    run_with_deadline(io, socket, kRouteLimit, [&] {
        socket.async_wait(tcp::socket::wait_read, [&](boost::system::error_code ec) { peek_error = ec; });
    });
    if (!peek_error)
        peeked = socket.receive(asio::buffer(peek), tcp::socket::message_peek, peek_error);
    if (peek_error == asio::error::eof) {
        peek_error = {};
        peeked = 0;
    }
    if (peek_error) {
        close_bridge_socket(socket);
        return;
    }

    std::string head = sanitize_utf8(std::string_view(peek.data(), peeked));
    if (route_bridge_connection(head) == BridgeRoute::websocket) {
        run_bridge_socket(connection, link);
        close_bridge_socket(socket);
        return;
    }

    // Consume what was peeked so that closing after the answer doesn't
    // reset the connection under the client.
    std::vector<char> consumed(peeked);
    run_with_deadline(io, socket, kRouteLimit, [&] {
        asio::async_read(socket, asio::buffer(consumed), [](boost::system::error_code, std::size_t) { });
    });
    boost::system::error_code ec;
    std::uint16_t port = socket.local_endpoint(ec).port();
    std::string answer = pairing_answer(!ec && pairing_allowed(head, port), link.bridge->token);
    run_with_deadline(io, socket, kRouteLimit, [&] {
        asio::async_write(socket, asio::buffer(answer), [](boost::system::error_code, std::size_t) { });
    });
    close_bridge_socket(socket);
}

} // namespace vx
