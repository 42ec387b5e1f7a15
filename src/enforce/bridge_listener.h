#pragma once
// The extension bridge's loopback listener: pairing requests are answered
// here, every other connection becomes a WebSocket session (bridge_session.h).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "core/bridge_state.h"

namespace vx {

class Clock;
class EventSink;
struct Core;

inline constexpr std::uint16_t kBridgeFirstPort = 47821;
inline constexpr std::uint16_t kBridgeLastPort = 47830;

// What every connection thread shares: the bridge's record, where its events
// go, where "now" comes from and the state that records the blocks the
// extension reports. The pointers must outlive the listener's threads (the
// program's services and Core live until it ends).
struct BridgeLink {
    std::shared_ptr<BridgeState> bridge;
    EventSink* events = nullptr; // none: events are dropped
    const Clock* clock = nullptr;
    Core* core = nullptr; // none: blocks are not recorded
};

// A bound, listening TCP socket on 127.0.0.1.
class BridgeListener {
public:
    BridgeListener(BridgeListener&&) noexcept;
    BridgeListener& operator=(BridgeListener&&) noexcept;
    ~BridgeListener();

    // The bound port; 0 when the local address can't be read.
    std::uint16_t port() const;

    struct Impl;

private:
    friend std::expected<BridgeListener, std::error_code> bind_bridge_listener(std::uint16_t);
    friend class BridgeServer;
    explicit BridgeListener(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// 127.0.0.1:`port` (0 picks a free one), not inherited by child processes,
// backlog 128. A port left in TIME-WAIT by an ended run binds again; one
// another socket listens on does not.
std::expected<BridgeListener, std::error_code> bind_bridge_listener(std::uint16_t port);

// The first port of [first, last] that binds, in ascending order.
std::optional<BridgeListener> bind_first_free_bridge_port(std::uint16_t first = kBridgeFirstPort,
                                                          std::uint16_t last = kBridgeLastPort);

struct BridgeConnection;
struct ConnectionTable;

struct BridgeLimits {
    // At this many open connections a new one takes the place of the oldest
    // that has not finished its WebSocket handshake, or else of the oldest
    // session that has not yet shown a live extension; with neither it is
    // closed at once.
    int max_connections = 64;
    // Silence after which a session pings its extension; a session silent
    // for as long again, the ping unanswered, is closed. The extension pings
    // every 10 s and its browser answers pings at once.
    std::chrono::milliseconds silence_limit{15'000};
    // Starts a detached thread running the given body; throws when it can't.
    // Tests replace it to see a failed start.
    std::function<void(std::function<void()>)> start_thread;
};

// The accept thread and the connection threads it starts. The program keeps
// it for its whole run; tests stop it.
class BridgeServer {
public:
    static std::unique_ptr<BridgeServer> start(BridgeListener listener, BridgeLink link, BridgeLimits limits = {});
    ~BridgeServer();

    std::uint16_t port() const { return port_; }
    // Connections whose threads still run, those given way included.
    int open_connections() const;
    // Stops accepting and joins the accept thread. Connection threads run on
    // until their connections end.
    void stop();

private:
    BridgeServer() = default;
    void accept_loop();
    void admit(const std::shared_ptr<BridgeConnection>& connection);

    std::unique_ptr<BridgeListener::Impl> listener_;
    BridgeLink link_;
    BridgeLimits limits_;
    std::uint16_t port_ = 0;
    std::shared_ptr<ConnectionTable> table_;
    struct Thread;
    std::unique_ptr<Thread> thread_;
};

// The program's start: binds the first free port of the range, stores it in
// `port` of the bridge and starts accepting. None when no port is free.
std::unique_ptr<BridgeServer> start_bridge(BridgeLink link);

} // namespace vx
