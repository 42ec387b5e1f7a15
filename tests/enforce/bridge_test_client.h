#pragma once
// Loopback clients and a running bridge for the bridge's socket tests.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "enforce/bridge_listener.h"
#include "support/fakes.h"
#include "util/clock.h"

namespace vx::test {

using namespace std::chrono_literals;

inline const std::string kBridgeToken = "0123456789abcdef0123456789abcdef";

// A clock tests may move while sessions read it.
class SharedClock final : public Clock {
public:
    std::uint64_t now_ms() const override { return now_.load(); }
    LocalTime local_time(std::uint64_t) const override { return {}; }
    void set(std::uint64_t now) { now_ = now; }

private:
    std::atomic<std::uint64_t> now_{1'700'000'000'000};
};

// A bridge listening on a free loopback port, stopped at the end of the test
// after every connection has ended.
struct RunningBridge {
    // With `core` the blocks the extension reports are recorded there.
    explicit RunningBridge(BridgeLimits limits = {}, Core* core = nullptr);
    ~RunningBridge();

    std::uint16_t port() const { return server->port(); }
    // Waits until no connection thread is left (clients must have closed).
    bool wait_idle(std::chrono::milliseconds limit = 8s);

    RecordingEvents events;
    SharedClock clock;
    std::shared_ptr<BridgeState> bridge = std::make_shared<BridgeState>(kBridgeToken);
    std::unique_ptr<BridgeServer> server;
};

// A plain TCP client with bounded waits.
class RawClient {
public:
    explicit RawClient(std::uint16_t port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void send(std::string_view bytes);
    // Everything the server sends until it closes, or none when it has not
    // closed within `limit`.
    std::optional<std::string> read_until_closed(std::chrono::milliseconds limit = 7s);
    // Whatever arrives within `limit`, whether or not the server closes.
    std::string read_for(std::chrono::milliseconds limit);
    void close();
    // Shrinks the socket's receive buffer, so that the server's sends fill it soon.
    void set_receive_buffer(int bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A WebSocket client that speaks as the extension does.
class WsClient {
public:
    // Connects and upgrades with the given target and Origin (none when
    // empty); `ok()` tells whether the upgrade was accepted.
    WsClient(std::uint16_t port, std::string target, std::string origin);
    ~WsClient();

    bool ok() const;
    void send_text(const std::string& text);
    // The next text message within `limit`; none on timeout or end.
    std::optional<std::string> next_text(std::chrono::milliseconds limit = 3s);
    // Sends a close frame; true when the server answered it with its own.
    bool close_handshake(std::chrono::milliseconds limit = 3s);
    // True when the server has closed the connection within `limit`.
    bool closed_by_server(std::chrono::milliseconds limit);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Polls `done` until it holds or `limit` passes.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = 3s)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

std::string pairing_request(std::uint16_t port, const std::vector<std::string>& headers,
                            std::string_view request_line = "GET /pair HTTP/1.1");

} // namespace vx::test
