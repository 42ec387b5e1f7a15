#include "webview/single_instance.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <glib.h>
#include <gtest/gtest.h>

#include "support/fakes.h"

namespace vx {
namespace {

using namespace test;

// Runs the default main context until `done` or a few seconds passed.
template <class Done>
bool pump_until(Done done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, FALSE);
    return done();
}

TEST(SingleInstance, SecondStartHandsItsArgumentsToTheFirst)
{
    TempDir dir;
    auto socket = dir / "run" / "com.sarn.quintarello.sock";
    std::vector<std::string> seen_args;
    std::string seen_cwd;
    int calls = 0;
    auto [role, guard]
        = SingleInstance::acquire(socket, {"vornelix"}, "/first", [&](std::vector<std::string> args, std::string cwd) {
              seen_args = std::move(args);
              seen_cwd = std::move(cwd);
              ++calls;
          });
    ASSERT_EQ(role, SingleInstance::Outcome::primary);
    ASSERT_TRUE(guard);

    // The hand-over blocks on the connection; the first instance's loop
    // answers it on this thread once the second returns.
    auto [second, none] = SingleInstance::acquire(socket, {"vornelix", "--minimized", "ü"}, "/second",
                                                  [](auto, auto) { ADD_FAILURE(); });
    EXPECT_EQ(second, SingleInstance::Outcome::handed_over);
    EXPECT_FALSE(none);
    ASSERT_TRUE(pump_until([&] { return calls == 1; }));
    EXPECT_EQ(seen_args, (std::vector<std::string>{"vornelix", "--minimized", "ü"}));
    EXPECT_EQ(seen_cwd, "/second");
}

TEST(SingleInstance, ALeftoverSocketOfAnEndedRunDoesNotBlockTheStart)
{
    TempDir dir;
    auto socket = dir / "app.sock";
    {
        auto [role, guard] = SingleInstance::acquire(socket, {}, "/", [](auto, auto) { });
        ASSERT_EQ(role, SingleInstance::Outcome::primary);
    }
    write_text(socket, "stale"); // a plain file where the socket was
    auto [role, guard] = SingleInstance::acquire(socket, {}, "/", [](auto, auto) { });
    EXPECT_EQ(role, SingleInstance::Outcome::primary);
    EXPECT_TRUE(guard);
}

// Starts at the same moment (a double click on the launcher): one of them
// runs, every other hands over to it.
TEST(SingleInstance, StartsAtOnceLeaveExactlyOnePrimary)
{
    for (int round = 0; round < 20; ++round) {
        TempDir dir;
        auto socket = dir / "app.sock";
        constexpr int starts = 6;
        std::atomic<int> ready{0};
        std::vector<std::unique_ptr<SingleInstance>> guards(starts);
        std::vector<SingleInstance::Outcome> roles(starts);
        std::vector<std::thread> threads;
        for (int i = 0; i < starts; ++i) {
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < starts) {
                }
                auto [role, guard] = SingleInstance::acquire(socket, {"vornelix"}, "/", [](auto, auto) { });
                roles[i] = role;
                guards[i] = std::move(guard);
            });
        }
        for (auto& thread : threads)
            thread.join();
        int primaries = 0;
        for (auto role : roles)
            primaries += role == SingleInstance::Outcome::primary;
        ASSERT_EQ(primaries, 1) << "round " << round;
        guards.clear(); // while the folder still exists
    }
}

} // namespace
} // namespace vx
