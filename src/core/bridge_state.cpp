/*
 * Holds the bridge's per-session outgoing queues and the broadcasts that fill them. Core changes
 * the shared focus record and calls broadcast_bridge_state. That builds one state message and puts
 * it into each live session's OutgoingQueue, pruning sessions whose queue is gone. Each session
 * thread takes texts with a timeout, and the waker it set is called on every put so it can send at
 * once.
 */
#include "core/bridge_state.h"

#include <algorithm>

#include "util/json.h"

namespace vx {

void OutgoingQueue::put(std::string text)
{
    {
        std::lock_guard lock(mutex_);
        texts_.push_back(std::move(text));
        if (waker_)
            waker_();
    }
    // The notify happens after the lock is released, so a woken take does not at once block on the
    // mutex that put still holds.
    ready_.notify_one();
}

void OutgoingQueue::set_waker(std::function<void()> waker)
{
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

std::optional<std::string> OutgoingQueue::take(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The predicate ignores spurious wakeups; a timeout with the queue still empty gives none.
    if (!ready_.wait_for(lock, timeout, [&] { return !texts_.empty(); }))
        return std::nullopt;
    std::string text = std::move(texts_.front());
    texts_.pop_front();
    return text;
}

std::size_t OutgoingQueue::size()
{
    std::lock_guard lock(mutex_);
    return texts_.size();
}

std::vector<LiveBridgeClient> live_bridge_connections(BridgeState& bridge, std::uint64_t now_ms)
{
    std::vector<LiveBridgeClient> live;
    bridge.clients.with([&](const std::vector<BridgeClient>& clients) {
        for (const BridgeClient& client : clients) {
            // A lastSeenMs ahead of now counts as age 0 instead of wrapping the unsigned
            // subtraction. With now 100000, lastSeen 70001 is age 29999 and live, while 70000 is
            // age 30000 and dropped.
            std::uint64_t age = client.lastSeenMs > now_ms ? 0 : now_ms - client.lastSeenMs;
            if (age <= kBridgeLiveMs)
                live.push_back({client.browser, client.lastSeenMs});
        }
    });
    return live;
}

std::string bridge_state_message(BridgeState& bridge)
{
    // The copy is taken under the state lock, and the JSON is built from it afterwards.
    BridgeFocus copy = bridge.state.copy();
    OrderedJson message = OrderedJson::object();
    message["domains"] = copy.domains;
    message["endsAtMs"] = copy.endsAtMs;
    message["focus"] = copy.focus;
    message["type"] = "state";
    return dump_compact(message);
}

void broadcast_bridge_state(BridgeState& bridge)
{
    // Read and queued under the senders' lock: broadcasts queue in the order
    // they read the state, so the last text a session gets is the newest
    // state even when two threads broadcast at once.
    bridge.senders.with([&](std::vector<BridgeSender>& senders) {
        const std::string text = bridge_state_message(bridge);
        // A sender whose queue can no longer be locked is removed in the same pass that queues the
        // text.
        std::erase_if(senders, [&](BridgeSender& sender) {
            auto queue = sender.queue.lock();
            if (!queue)
                return true;
            queue->put(text);
            return false;
        });
    });
}

void register_bridge_sender(BridgeState& bridge, std::uint64_t id, const std::shared_ptr<OutgoingQueue>& queue)
{
    bridge.senders.with([&](std::vector<BridgeSender>& senders) {
        senders.push_back({id, queue});
        queue->put(bridge_state_message(bridge));
    });
}

void set_bridge_domains(BridgeState& bridge, std::vector<std::string> domains)
{
    // The state lock is released before the broadcast, which then takes senders and, inside it,
    // state, as the lock order requires.
    bridge.state.with([&](BridgeFocus& state) { state.domains = std::move(domains); });
    broadcast_bridge_state(bridge);
}

} // namespace vx
