// The listener and the pairing answers, byte for byte over a real socket.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "bridge_test_client.h"
#include "enforce/bridge_listener.h"
#include "enforce/bridge_protocol.h"

namespace vx::test {
namespace {

// A 403 with an empty body and a connection close, 64 bytes in all, as checked at the end of the
// pairing test.
const std::string kRefused = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
// A 200 whose 32-byte text/plain body is the bridge token.
const std::string kAllowed = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 32\r\n"
                             "Connection: close\r\n\r\n"
    + kBridgeToken;

TEST(BridgeHeaders, FindRawHeaderTable)
{
    // Names match case-insensitively, and spaces and tabs around the name and value are trimmed.
    // The value starts after the first colon. The first matching line wins even when its value is
    // empty. LF-only lines and a last line without a newline are read, and the search does not
    // stop at the blank line. "Origins" does not match "origin", a line without a colon never
    // matches, and a miss gives "".
    struct Case {
        std::string raw, name, want;
    } cases[] = {
        {"GET /pair HTTP/1.1\r\nX-Quor-Extension: 1\r\n\r\n", "x-quor-extension", "1"},
        {"GET / HTTP/1.1\r\nx-QUOR-EXTENSION:\t 1 \r\n", "x-quor-extension", "1"},
        {"GET / HTTP/1.1\r\n  Origin  : chrome-extension://abc \r\n", "origin", "chrome-extension://abc"},
        {"GET / HTTP/1.1\r\nOrigin:\r\nOrigin: second\r\n", "origin", ""}, // the first line wins
        {"GET / HTTP/1.1\r\nHost: a:1:2\r\n", "host", "a:1:2"},            // value after the first colon
        {"GET / HTTP/1.1\nOrigin: lf-only\nX: y", "origin", "lf-only"},
        {"GET / HTTP/1.1\r\nX: y\r\nOrigin: last-line-no-lf", "origin", "last-line-no-lf"},
        {"GET / HTTP/1.1\r\n\r\nOrigin: after-the-header", "origin", "after-the-header"},
        {"GET / HTTP/1.1\r\nOrigins: x\r\n", "origin", ""},
        {"GET / HTTP/1.1\r\nno colon here\r\n", "no colon here", ""},
        {"", "origin", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_raw_header(c.raw, c.name), c.want) << c.raw;
}

TEST(BridgeRouting, OnlyTheNineBytesGetSlashPairArePairing)
{
    // Any request starting with exactly the nine bytes "GET /pair" pairs, including /pairing and
    // /pair?. The method is case-sensitive. Everything else, including empty input, goes to the
    // websocket route.
    EXPECT_EQ(route_bridge_connection("GET /pair HTTP/1.1\r\n"), BridgeRoute::pairing);
    EXPECT_EQ(route_bridge_connection("GET /pairing"), BridgeRoute::pairing);
    EXPECT_EQ(route_bridge_connection("GET /pair?"), BridgeRoute::pairing);
    EXPECT_EQ(route_bridge_connection("GET /pair"), BridgeRoute::pairing);
    EXPECT_EQ(route_bridge_connection("GET /pai"), BridgeRoute::websocket);
    EXPECT_EQ(route_bridge_connection("get /pair HTTP/1.1"), BridgeRoute::websocket);
    EXPECT_EQ(route_bridge_connection("POST /pair HTTP/1.1"), BridgeRoute::websocket);
    EXPECT_EQ(route_bridge_connection(""), BridgeRoute::websocket);
}

// What a pairing request gets back, over a real connection.
TEST(BridgePairing, AnswersAreByteExact)
{
    RunningBridge running;
    const std::uint16_t port = running.port();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port);
    struct Case {
        std::string name;
        std::string request;
        std::string want;
    } cases[] = {
        {"header, no origin", pairing_request(port, {"X-Quor-Extension: 1"}), kAllowed},
        {"header name case, spaces", pairing_request(port, {"x-QUOR-extension:    1   "}), kAllowed},
        {"value true", pairing_request(port, {"X-Quor-Extension: true"}), kRefused},
        {"value 01", pairing_request(port, {"X-Quor-Extension: 01"}), kRefused},
        {"value 1,1", pairing_request(port, {"X-Quor-Extension: 1,1"}), kRefused},
        {"no header, extension origin", pairing_request(port, {"Origin: chrome-extension://abcdef"}), kRefused},
        {"chrome extension origin", pairing_request(port, {"X-Quor-Extension: 1", "Origin: chrome-extension://abc"}),
         kAllowed},
        {"firefox extension origin", pairing_request(port, {"X-Quor-Extension: 1", "Origin: moz-extension://x-y"}),
         kAllowed},
        {"web page origin", pairing_request(port, {"X-Quor-Extension: 1", "Origin: https://example.com"}), kRefused},
        {"scheme in other case", pairing_request(port, {"X-Quor-Extension: 1", "Origin: Chrome-Extension://abc"}),
         kRefused},
        {"origin null", pairing_request(port, {"X-Quor-Extension: 1", "Origin: null"}), kRefused},
        {"empty origin", pairing_request(port, {"X-Quor-Extension: 1", "Origin:"}), kAllowed},
        {"GET /pairing", pairing_request(port, {"X-Quor-Extension: 1"}, "GET /pairing HTTP/1.1"), kAllowed},
        {"GET /pair?x", pairing_request(port, {"X-Quor-Extension: 1"}, "GET /pair?x HTTP/1.1"), kAllowed},
        {"localhost host",
         "GET /pair HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\nX-Quor-Extension: 1\r\n\r\n", kAllowed},
        {"rebound domain host",
         "GET /pair HTTP/1.1\r\nHost: evil.example:" + std::to_string(port) + "\r\nX-Quor-Extension: 1\r\n\r\n",
         kRefused},
        {"other port in host",
         "GET /pair HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port + 1) + "\r\nX-Quor-Extension: 1\r\n\r\n",
         kRefused},
        {"host without port", "GET /pair HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Quor-Extension: 1\r\n\r\n", kRefused},
        {"no host", "GET /pair HTTP/1.1\r\nX-Quor-Extension: 1\r\n\r\n", kRefused},
        {"two requests, one answer",
         pairing_request(port, {"X-Quor-Extension: 1"}) + pairing_request(port, {"X-Quor-Extension: 1"}), kAllowed},
        {"POST /pair: no answer", pairing_request(port, {"X-Quor-Extension: 1"}, "POST /pair HTTP/1.1"), ""},
        {"get /pair: no answer", pairing_request(port, {"X-Quor-Extension: 1"}, "get /pair HTTP/1.1"), ""},
    };
    // Each case uses a fresh connection, because the bridge closes after answering.
    for (const Case& c : cases) {
        RawClient client(port);
        client.send(c.request);
        EXPECT_EQ(client.read_until_closed(), c.want) << c.name;
    }
    EXPECT_EQ(kRefused.size(), 64u);
}

TEST(BridgePairing, HeadersArrivingAfterTheFirstPacketAreNotSeen)
{
    RunningBridge running;
    RawClient client(running.port());
    // Only the first packet is read, so headers that arrive 200 ms later are not seen, and the
    // request is refused for lacking them.
    client.send("GET /pair HTTP/1.1\r\n");
    std::this_thread::sleep_for(200ms);
    client.send("Host: 127.0.0.1:" + std::to_string(running.port()) + "\r\nX-Quor-Extension: 1\r\n\r\n");
    EXPECT_EQ(client.read_until_closed(), kRefused);
}

TEST(BridgeListenerTest, SilentClientIsClosedAfterFiveSecondsWithoutAnswer)
{
    RunningBridge running;
    RawClient client(running.port());
    // A client that sends nothing is closed with no bytes after about five seconds. The 4.5–7 s
    // window allows for scheduling.
    auto start = std::chrono::steady_clock::now();
    std::optional<std::string> got = client.read_until_closed(9s);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got, "");
    EXPECT_GE(waited, 4500ms);
    EXPECT_LT(waited, 7000ms);
}

TEST(BridgeListenerTest, ClientClosingAtOnceEndsItsConnection)
{
    RunningBridge running;
    {
        RawClient client(running.port());
    }
    // Closing at once brings the open count back to zero and records no client.
    EXPECT_TRUE(eventually([&] { return running.server->open_connections() == 0; }));
    EXPECT_TRUE(running.bridge->clients.copy().empty());
}

TEST(BridgeListenerTest, AtTheCapTheOldestSilentConnectionGivesWay)
{
    BridgeLimits limits;
    limits.max_connections = 2;
    RunningBridge running(limits);
    // With a cap of two, both silent connections are counted before the third arrives.
    RawClient first(running.port()), second(running.port());
    ASSERT_TRUE(eventually([&] { return running.server->open_connections() == 2; }));

    RawClient third(running.port());
    third.send(pairing_request(running.port(), {"X-Quor-Extension: 1"}));
    // The third connection is served, the oldest silent one is closed without an answer, and the
    // second stays open, so one connection remains after the third ends.
    EXPECT_EQ(third.read_until_closed(2s), kAllowed);
    EXPECT_EQ(first.read_until_closed(1s), "") << "the oldest went, without an answer";
    EXPECT_EQ(second.read_for(200ms), "") << "the younger one is still waited for";
    EXPECT_EQ(running.server->open_connections(), 1);
}

TEST(BridgeListenerTest, PortOfAnEndedRunBindsAgainRightAfterAPairing)
{
    std::uint16_t port = 0;
    {
        RunningBridge running;
        port = running.port();
        RawClient client(port);
        client.send(pairing_request(port, {"X-Quor-Extension: 1"}));
        EXPECT_EQ(client.read_until_closed(), kAllowed);
    }
    // The program closed first: its end of that connection waits in
    // TIME-WAIT, which must not keep a restart off the port.
    auto again = bind_bridge_listener(port);
    // The same port binds again right after a run in which the server closed the connection first.
    EXPECT_TRUE(again) << (again ? "" : again.error().message());
}

TEST(BridgeListenerTest, FailedThreadStartClosesThatConnectionAndAcceptingGoesOn)
{
    // fetch_sub returns the old value, so only the first thread start throws (1 > 0) and later
    // ones run normally.
    auto failures = std::make_shared<std::atomic<int>>(1);
    BridgeLimits limits;
    limits.start_thread = [failures](std::function<void()> body) {
        if (failures->fetch_sub(1) > 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread(std::move(body)).detach();
    };
    RunningBridge running(limits);
    RawClient refused(running.port());
    // The connection whose thread could not start is closed with no bytes, and the open count
    // returns to zero.
    EXPECT_EQ(refused.read_until_closed(2s), "");
    EXPECT_TRUE(eventually([&] { return running.server->open_connections() == 0; }));

    RawClient served(running.port());
    served.send(pairing_request(running.port(), {"X-Quor-Extension: 1"}));
    EXPECT_EQ(served.read_until_closed(), kAllowed);
}

// Some port of the ephemeral range whose next port is free as well.
std::uint16_t held_port_with_free_successor(std::optional<BridgeListener>& held)
{
    // Binding port 0 lets the system pick a port. 65535 is skipped because it has no successor.
    // The next port is checked by binding a temporary listener that is dropped at once, and the
    // first listener is moved into held. Gives 0 after 50 tries.
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto listener = bind_bridge_listener(0);
        if (!listener || listener->port() >= 65535)
            continue;
        if (bind_bridge_listener(listener->port() + 1)) { // released again at once
            std::uint16_t port = listener->port();
            held = std::move(*listener);
            return port;
        }
    }
    return 0;
}

TEST(BridgeListenerTest, TakenPortFallsBackToTheNextOne)
{
    std::optional<BridgeListener> held;
    std::uint16_t port = held_port_with_free_successor(held);
    ASSERT_NE(port, 0);
    // While held listens, its port cannot be bound again. bind_first_free_bridge_port moves on to
    // port + 1, and a range made only of the held port fails.
    EXPECT_FALSE(bind_bridge_listener(port)) << "a port another socket listens on stays taken";
    auto listener = bind_first_free_bridge_port(port, port + 1);
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->port(), port + 1);
    EXPECT_FALSE(bind_first_free_bridge_port(port, port));
}

// The real range: run alone (RUN_SERIAL), and still tolerant of other
// programs holding some of its ports.
TEST(BridgeRealPorts, StartTakesTheFirstFreePortOfTheRangeAndRecordsIt)
{
    // Skipped unless VX_REAL_PORTS is set.
    if (!std::getenv("VX_REAL_PORTS"))
        GTEST_SKIP() << "runs as the serial test bridge_real_ports";
    // Holding the first free port of the range forces start_bridge onto a later one. expected is
    // the next port that binds briefly.
    std::optional<BridgeListener> held = bind_first_free_bridge_port();
    if (!held)
        GTEST_SKIP() << "every port of the range is taken";
    std::optional<std::uint16_t> expected;
    for (unsigned p = held->port() + 1; p <= kBridgeLastPort && !expected; ++p) {
        if (bind_bridge_listener(static_cast<std::uint16_t>(p)))
            expected = static_cast<std::uint16_t>(p);
    }
    auto bridge = std::make_shared<BridgeState>(kBridgeToken);
    RecordingEvents events;
    std::unique_ptr<BridgeServer> server = start_bridge(BridgeLink{bridge, &events, nullptr});
    // When no later port is free, start_bridge returns null and the recorded port stays 0.
    if (!expected) {
        EXPECT_FALSE(server);
        EXPECT_EQ(bridge->port.load(), 0);
        return;
    }
    ASSERT_TRUE(server);
    EXPECT_EQ(bridge->port.load(), *expected);
    RawClient client(*expected);
    client.send(pairing_request(*expected, {"X-Quor-Extension: 1"}));
    EXPECT_EQ(client.read_until_closed(), kAllowed);
    server->stop();
}

} // namespace
} // namespace vx::test
