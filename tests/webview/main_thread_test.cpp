#include "webview/main_thread.h"

#include <stdexcept>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

namespace vx {
namespace {

// A task that throws is dropped with a message; the loop and the tasks
// queued after it run on.
TEST(MainThread, ATaskThatThrowsLeavesTheLoopRunning)
{
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::vector<int> ran;
    post_to_main([&] {
        ran.push_back(1);
        throw std::runtime_error("task broke");
    });
    post_to_main([] { throw 7; });
    post_to_main([&] {
        ran.push_back(2);
        g_main_loop_quit(loop);
    });
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace vx
