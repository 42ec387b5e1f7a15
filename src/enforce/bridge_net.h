#pragma once
// Inside the bridge: a connection as its threads hand it on, and the one way
// every wait on it is bounded. Only the bridge's own files include this.

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <utility> // before Asio: its coroutine header needs std::exchange

#include <boost/asio.hpp>

#include "enforce/bridge_listener.h"

namespace vx {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// How far a connection has come, as the accept thread sees it when the
// connection cap is reached: the least trusted give way first.
enum class ConnectionStage {
    routing,  // no complete, accepted WebSocket request yet
    unproven, // a session that has neither answered a ping nor sent a message
    proven,   // a session that has shown a live extension at its end
};

// The accept thread's handle on one open connection. `socket` points at the
// socket that carries the connection now and is read only on the
// connection's own thread, inside its context, where the close that evicts
// it runs.
struct ConnectionTicket {
    std::atomic<ConnectionStage> stage{ConnectionStage::routing};
    asio::io_context* io = nullptr;
    tcp::socket* socket = nullptr;
    bool evicted = false; // guarded by the table's mutex
};

// The open connections, oldest first.
struct ConnectionTable {
    std::mutex mutex;
    std::list<std::shared_ptr<ConnectionTicket>> open;
};

// One accepted connection with the context its thread runs it on.
struct BridgeConnection {
    BridgeConnection() : io(std::make_unique<asio::io_context>(1)), socket(*io) { }
    std::unique_ptr<asio::io_context> io;
    tcp::socket socket;
    std::shared_ptr<ConnectionTicket> ticket = std::make_shared<ConnectionTicket>();
    std::chrono::milliseconds silence_limit = BridgeLimits{}.silence_limit;
};

struct BridgeListener::Impl {
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
};

// Starts one asynchronous operation with `start` and runs the context until
// it completes; when `limit` passes first, the socket's operations are
// cancelled and the context runs until they have finished.
template <class Start>
void run_with_deadline(asio::io_context& io, tcp::socket& socket, std::chrono::milliseconds limit, Start&& start)
{
    io.restart();
    start();
    io.run_for(limit);
    if (io.stopped())
        return;
    boost::system::error_code ignored;
    socket.cancel(ignored);
    io.run();
}

// Shuts both directions and closes; errors are of no use here.
void close_bridge_socket(tcp::socket& socket);

// Keeps a socket out of child processes; the system's error when that failed.
std::error_code make_uninheritable(tcp::acceptor::native_handle_type handle);
// Lets the listener bind a port whose connections of an ended run still
// wait out TIME-WAIT, while a port another program listens on stays taken.
bool allow_rebind_after_close(tcp::acceptor& acceptor);

// Routes one accepted connection (pairing or WebSocket) and closes it.
void handle_bridge_connection(BridgeConnection& connection, const BridgeLink& link);
// Handshake and, when accepted, the whole WebSocket session.
void run_bridge_socket(BridgeConnection& connection, const BridgeLink& link);

} // namespace vx
