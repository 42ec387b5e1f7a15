#include "webview/single_instance.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <glib.h>
#include <gtest/gtest.h>

#include "support/fakes.h"
#include "util/json.h"

namespace vx {
namespace {

using namespace test;

// Runs the default main context until `done` or a few seconds passed.
template <class Done>
bool pump_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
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

// A second start while the first one's loop runs on this thread, as two
// programs do.
std::pair<SingleInstance::Outcome, std::unique_ptr<SingleInstance>> start_beside(const std::filesystem::path& socket,
                                                                                 const std::vector<std::string>& args)
{
    std::pair<SingleInstance::Outcome, std::unique_ptr<SingleInstance>> acquired;
    std::atomic<bool> done{false};
    std::thread second([&] {
        acquired = SingleInstance::acquire(socket, args, "/second", [](auto, auto) { ADD_FAILURE(); });
        done = true;
    });
    pump_until([&] { return done.load(); });
    second.join();
    return acquired;
}

// The running instance takes a hand-over of up to 1 MiB. A larger one, or
// one it cuts off, is no sign of a leftover socket: the second start ends
// refused and the first keeps its socket, where a later start still
// reaches it.
TEST(SingleInstance, AHandOverTheRunningInstanceDoesNotTakeEndsTheSecondStart)
{
    TempDir dir;
    auto socket = dir / "app.sock";
    std::vector<std::vector<std::string>> seen;
    auto [role, first] = SingleInstance::acquire(
        socket, {"vornelix"}, "/first", [&](std::vector<std::string> args, std::string) { seen.push_back(args); });
    ASSERT_EQ(role, SingleInstance::Outcome::primary);
    ASSERT_TRUE(first);

    // An argument that makes the message exactly as long as the limit.
    const std::size_t around = dump_compact(OrderedJson{{"args", {""}}, {"cwd", "/second"}}).size();
    const std::string at_limit((1 << 20) - around, 'a');
    struct Case {
        const char* what;
        std::vector<std::string> args;
        SingleInstance::Outcome outcome;
    };
    for (const Case& c : {Case{"16 arguments of 128 KiB", std::vector<std::string>(16, std::string(128 << 10, 'x')),
                               SingleInstance::Outcome::refused},
                          Case{"one byte past the limit", {at_limit + "a"}, SingleInstance::Outcome::refused},
                          Case{"at the limit", {at_limit}, SingleInstance::Outcome::handed_over}}) {
        seen.clear();
        auto [outcome, guard] = start_beside(socket, c.args);
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_FALSE(guard) << c.what;
        if (c.outcome == SingleInstance::Outcome::refused) {
            // The first comes forward, without arguments.
            ASSERT_TRUE(pump_until([&] { return seen.size() == 1; })) << c.what;
            EXPECT_TRUE(seen[0].empty()) << c.what;
        } else {
            ASSERT_TRUE(pump_until([&] { return seen.size() == 1; })) << c.what;
            EXPECT_EQ(seen[0], c.args) << c.what;
        }
        EXPECT_TRUE(std::filesystem::is_socket(socket)) << c.what;
        EXPECT_EQ(start_beside(socket, {"vornelix", "later"}).first, SingleInstance::Outcome::handed_over) << c.what;
        ASSERT_TRUE(pump_until([&] {
            return !seen.empty() && seen.back() == std::vector<std::string>{"vornelix", "later"};
        })) << c.what;
    }

    // Sent past the limit all the same (by a client of its own), a message
    // is cut off: the sender's write fails and no hand-over is seen.
    seen.clear();
    std::atomic<bool> sent{true};
    std::atomic<bool> done{false};
    std::thread raw([&] {
        GSocketClient* client = g_socket_client_new();
        GSocketAddress* address = g_unix_socket_address_new(socket.c_str());
        GSocketConnection* connection
            = g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
        if (connection) {
            const std::string text(4 << 20, ' ');
            sent = g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), text.data(),
                                             text.size(), nullptr, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_object_unref(address);
        g_object_unref(client);
        done = true;
    });
    pump_until([&] { return done.load(); });
    raw.join();
    EXPECT_FALSE(sent);
    pump_until([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(seen.empty());
}

// An instance that ends the connection before it has read the hand-over
// (here a listener that takes one connection and closes it) is running all
// the same: the second start ends, the socket stays.
TEST(SingleInstance, AHandOverCutOffEndsTheSecondStart)
{
    TempDir dir;
    auto socket = dir / "app.sock";
    GSocketService* service = g_socket_service_new();
    GSocketAddress* address = g_unix_socket_address_new(socket.c_str());
    ASSERT_TRUE(g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                              G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr));
    g_object_unref(address);
    g_signal_connect(service, "incoming",
                     G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*, gpointer) -> gboolean {
                         g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
                         return TRUE;
                     }),
                     nullptr);
    g_socket_service_start(service);

    // Longer than the socket's buffer, so the write is under way when the
    // connection ends.
    auto [outcome, guard] = start_beside(socket, {std::string(900 << 10, 'x')});
    EXPECT_EQ(outcome, SingleInstance::Outcome::refused);
    EXPECT_FALSE(guard);
    EXPECT_TRUE(std::filesystem::is_socket(socket));

    g_socket_service_stop(service);
    g_object_unref(service);
}

// An instance whose queue of connections is full (its loop is busy) runs
// all the same: the connection it can't take yet is no sign of a leftover.
TEST(SingleInstance, AnInstanceTooBusyToTakeTheConnectionKeepsItsSocket)
{
    TempDir dir;
    auto socket = dir / "app.sock";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket.native().size(), sizeof address.sun_path);
    std::copy(socket.native().begin(), socket.native().end(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    // Connections that are never taken, until the queue is full.
    std::vector<int> waiting;
    for (int i = 0; i < 16; ++i) {
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ASSERT_EQ(errno, EAGAIN);
            ::close(client);
            break;
        }
        waiting.push_back(client);
    }
    struct stat before{};
    ASSERT_EQ(::stat(socket.c_str(), &before), 0);

    auto [outcome, guard] = start_beside(socket, {"vornelix"});
    EXPECT_EQ(outcome, SingleInstance::Outcome::refused);
    EXPECT_FALSE(guard);
    struct stat after{};
    ASSERT_EQ(::stat(socket.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the running instance's socket was replaced";

    for (int client : waiting)
        ::close(client);
    ::close(listener);
}

} // namespace
} // namespace vx
