#pragma once
// The extension bridge's shared record. Core publishes the blocked domains and
// the focus state into it; the bridge's connection threads read it and send
// what broadcasts queue.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "util/guarded.h"

namespace vx {

class EventSink;
class Clock;

// An unbounded first-in first-out queue of texts to send on one session.
// The session's thread owns it; broadcasts reach it through a weak handle,
// so a put fails once the session has dropped it.
class OutgoingQueue {
public:
    void put(std::string text);
    // Waits up to `timeout` for a text.
    std::optional<std::string> take(std::chrono::milliseconds timeout);
    std::size_t size();
    // Called after every put, under the queue's lock, so that the session can
    // send at once instead of at its next 500 ms turn. The session clears it
    // before it goes away; the waker must not block.
    void set_waker(std::function<void()> waker);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> texts_;
    std::function<void()> waker_;
};

struct BridgeClient {
    std::string browser = "Tarayıcı";
    std::uint64_t id = 0;
    std::uint64_t lastSeenMs = 0;
};

struct BridgeSender {
    std::uint64_t id = 0;
    std::weak_ptr<OutgoingQueue> queue;
};

// Domains, focus flag and end time: the part that the state message carries.
struct BridgeFocus {
    std::vector<std::string> domains;
    std::uint64_t endsAtMs = 0;
    bool focus = false;
};

// Lock order, always after Core's locks: `senders`, then either `state` or
// one OutgoingQueue's lock (never both); `clients` alone. A queue's waker
// runs under the queue's lock and must not block.
struct BridgeState {
    explicit BridgeState(std::string token) : token(std::move(token)) { }

    const std::string token;
    std::atomic<std::uint64_t> nextId{1};
    Guarded<BridgeFocus> state;
    Guarded<std::vector<BridgeClient>> clients;
    Guarded<std::vector<BridgeSender>> senders;
    std::atomic<std::uint16_t> port{0};
};

// A client heard from recently, as the state view and the engine see it.
struct LiveBridgeClient {
    std::string browser;
    std::uint64_t lastSeenMs = 0;
};

// How long after its last message an extension still counts as connected.
inline constexpr std::uint64_t kBridgeLiveMs = 29'999;

// Clients whose lastSeenMs is at most kBridgeLiveMs before `now_ms` (or
// later than it, when the clock went back), in registration order.
std::vector<LiveBridgeClient> live_bridge_connections(BridgeState& bridge, std::uint64_t now_ms);

// The state message: {"domains":[...],"endsAtMs":N,"focus":B,"type":"state"}.
std::string bridge_state_message(BridgeState& bridge);
// Queues the state message for every registered session; never waits.
// The message is read under the senders' lock, so concurrent broadcasts
// leave the newest state last in every queue.
void broadcast_bridge_state(BridgeState& bridge);
// Adds a session's queue to the broadcasts and queues the current state as
// its first text, under the same lock, so no broadcast can overtake it.
void register_bridge_sender(BridgeState& bridge, std::uint64_t id, const std::shared_ptr<OutgoingQueue>& queue);
void set_bridge_domains(BridgeState& bridge, std::vector<std::string> domains);

} // namespace vx
