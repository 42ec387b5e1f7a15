#include "core/bridge_state.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "util/json.h"

namespace vx {
namespace {

std::vector<std::uint64_t> queued_ends(OutgoingQueue& queue)
{
    std::vector<std::uint64_t> ends;
    while (auto text = queue.take(std::chrono::milliseconds(0)))
        ends.push_back(Json::parse(*text).at("endsAtMs").get<std::uint64_t>());
    return ends;
}

// The engine thread (a session change) and the main thread (a settings
// change) broadcast at the same time: every session must receive the
// states in the order they were made, the newest last, or a browser keeps
// blocking after the session ended.
TEST(BroadcastBridgeState, TwoBroadcastingThreadsQueueTheNewestStateLast)
{
    BridgeState bridge("0123456789abcdef0123456789abcdef");
    auto first = std::make_shared<OutgoingQueue>();
    auto second = std::make_shared<OutgoingQueue>();
    register_bridge_sender(bridge, 1, first);
    register_bridge_sender(bridge, 2, second);

    constexpr int changes = 3000;
    auto change = [&] {
        for (int i = 0; i < changes; ++i) {
            bridge.state.with([](BridgeFocus& state) {
                ++state.endsAtMs;
                state.focus = !state.focus;
            });
            broadcast_bridge_state(bridge);
        }
    };
    std::thread engine(change);
    std::thread main(change);
    engine.join();
    main.join();

    const std::uint64_t newest = bridge.state.copy().endsAtMs;
    ASSERT_EQ(newest, 2u * changes);
    for (OutgoingQueue* queue : {first.get(), second.get()}) {
        std::vector<std::uint64_t> ends = queued_ends(*queue);
        ASSERT_EQ(ends.size(), 2u * changes + 1); // the registration's state first
        EXPECT_EQ(ends.front(), 0u);
        EXPECT_EQ(ends.back(), newest);
        EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end())) << "an older state was queued after a newer one";
    }
}

// A session registers while broadcasts run: its first text is the state
// as it was when it joined, and nothing older follows a newer one.
TEST(BroadcastBridgeState, RegistrationQueuesTheCurrentStateFirst)
{
    BridgeState bridge("0123456789abcdef0123456789abcdef");
    bridge.state.with([](BridgeFocus& state) {
        state.endsAtMs = 42;
        state.focus = true;
        state.domains = {"example.com"};
    });
    auto queue = std::make_shared<OutgoingQueue>();
    register_bridge_sender(bridge, 7, queue);
    EXPECT_EQ(queue->take(std::chrono::milliseconds(0)),
              R"({"domains":["example.com"],"endsAtMs":42,"focus":true,"type":"state"})");
    EXPECT_EQ(bridge.senders.copy().size(), 1u);
}

} // namespace
} // namespace vx
