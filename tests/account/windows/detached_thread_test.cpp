// Threads started detached with the stack reservation the caller asks for.

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "account/detached_thread.h"

namespace vx {
namespace {

TEST(DetachedThread, RunsTheBodyOnAStackOfTheReservedSize)
{
    // 4 MiB of locals overflow a thread of the default reservation.
    constexpr std::size_t big = 4 << 20;
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> result = done->get_future();
    ASSERT_TRUE(start_detached_thread(8 << 20, [done] {
        volatile char frame[big];
        frame[0] = 1;
        frame[big - 1] = 2;
        done->set_value(frame[0] + frame[big - 1]);
    }));
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(result.get(), 3);
}

} // namespace
} // namespace vx
