// The WebSocket session: acceptance, the refusal's bytes, registration,
// messages both ways, and the session's end.

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <thread>

#include "bridge_test_client.h"
#include "enforce/bridge_protocol.h"
#include "enforce/bridge_session.h"
#include "platform/event_sink.h"

namespace vx::test {
namespace {

const std::string kOrigin = "chrome-extension://abcdefghijklmnop";
const std::string kTarget = "/ws?token=" + kBridgeToken;

std::string upgrade_request(std::string target, std::vector<std::string> headers)
{
    std::string request = "GET " + target + " HTTP/1.1\r\n";
    for (const std::string& header : headers)
        request += header + "\r\n";
    return request + "\r\n";
}

std::vector<std::string> standard_headers(std::string origin = kOrigin)
{
    std::vector<std::string> headers{"Host: 127.0.0.1:47821", "Connection: Upgrade", "Upgrade: websocket",
                                      "Sec-WebSocket-Version: 13", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ=="};
    if (!origin.empty())
        headers.push_back("Origin: " + origin);
    return headers;
}

std::vector<std::string> replaced(std::vector<std::string> headers, std::string_view name, std::string line)
{
    std::erase_if(headers, [&](const std::string& h) { return h.starts_with(name); });
    if (!line.empty())
        headers.push_back(line);
    return headers;
}

TEST(BridgeUpgrade, DecisionTable)
{
    const auto std_headers = standard_headers();
    struct Case {
        std::string name;
        std::string raw;
        BridgeVerdict want;
    } cases[] = {
        {"extension with token", upgrade_request(kTarget, std_headers), BridgeVerdict::accept},
        {"any path", upgrade_request("/x/y?token=" + kBridgeToken, std_headers), BridgeVerdict::accept},
        {"token among pieces", upgrade_request("/ws?a=1&token=" + kBridgeToken + "&b", std_headers), BridgeVerdict::accept},
        {"firefox origin", upgrade_request(kTarget, standard_headers("moz-extension://uuid")), BridgeVerdict::accept},
        {"upper-case token", upgrade_request("/ws?token=0123456789ABCDEF0123456789ABCDEF", std_headers), BridgeVerdict::refuse},
        {"token piece with more", upgrade_request(kTarget + "x", std_headers), BridgeVerdict::refuse},
        {"encoded token piece", upgrade_request("/ws?token%3D" + kBridgeToken, std_headers), BridgeVerdict::refuse},
        {"no query", upgrade_request("/ws", std_headers), BridgeVerdict::refuse},
        {"no origin", upgrade_request(kTarget, standard_headers("")), BridgeVerdict::refuse},
        {"empty origin", upgrade_request(kTarget, replaced(std_headers, "Origin", "Origin:")), BridgeVerdict::refuse},
        {"web page origin", upgrade_request(kTarget, standard_headers("https://example.com")), BridgeVerdict::refuse},
        {"scheme in capitals", upgrade_request(kTarget, standard_headers("Chrome-Extension://abc")), BridgeVerdict::refuse},
        {"non-ASCII origin", upgrade_request(kTarget, standard_headers("chrome-extension://\xc3\xa9")), BridgeVerdict::refuse},
        {"connection list", upgrade_request(kTarget, replaced(std_headers, "Connection", "Connection: keep-alive, UPGRADE")), BridgeVerdict::accept},
        {"upgrade case", upgrade_request(kTarget, replaced(std_headers, "Upgrade", "Upgrade: WebSocket")), BridgeVerdict::accept},
        {"POST", "POST " + kTarget + " HTTP/1.1\r\n" + upgrade_request("", std_headers).substr(16), BridgeVerdict::no_answer},
        {"HTTP/1.0", "GET " + kTarget + " HTTP/1.0\r\n" + upgrade_request("", std_headers).substr(15), BridgeVerdict::no_answer},
        {"no upgrade in connection", upgrade_request(kTarget, replaced(std_headers, "Connection", "Connection: keep-alive")), BridgeVerdict::no_answer},
        {"other upgrade", upgrade_request(kTarget, replaced(std_headers, "Upgrade", "Upgrade: websocket2")), BridgeVerdict::no_answer},
        {"version 8", upgrade_request(kTarget, replaced(std_headers, "Sec-WebSocket-Version", "Sec-WebSocket-Version: 8")), BridgeVerdict::no_answer},
        {"no key", upgrade_request(kTarget, replaced(std_headers, "Sec-WebSocket-Key", "")), BridgeVerdict::no_answer},
        {"incomplete", upgrade_request(kTarget, std_headers).substr(0, 40), BridgeVerdict::no_answer},
        {"not HTTP", "hello\r\n\r\n", BridgeVerdict::no_answer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(judge_bridge_request(c.raw, kBridgeToken), c.want) << c.name;
}

TEST(BridgeUpgrade, RefusalIsThe34BytesAndNothingIsRegistered)
{
    RunningBridge running;
    for (std::string origin : {std::string(), std::string("https://example.com")}) {
        RawClient client(running.port());
        client.send(upgrade_request(kTarget, standard_headers(origin)));
        EXPECT_EQ(client.read_until_closed(), "HTTP/1.1 403 Forbidden\r\n\r\nyetkisiz");
    }
    EXPECT_EQ(kBridgeRefusal.size(), 34u);
    RawClient broken(running.port());
    broken.send(upgrade_request(kTarget, replaced(standard_headers(), "Sec-WebSocket-Version", "Sec-WebSocket-Version: 8")));
    EXPECT_EQ(broken.read_until_closed(), "") << "a failed RFC 6455 check gets no answer";
    EXPECT_TRUE(running.bridge->clients.copy().empty());
    EXPECT_TRUE(running.events.names().empty());
}

TEST(BridgeUpgrade, AcceptedAnswerIsTheStandardOneWithoutExtensions)
{
    RunningBridge running;
    RawClient client(running.port());
    client.send(upgrade_request(kTarget, standard_headers()));
    // The 101 answer, then the first state message in a frame.
    std::string answer = client.read_for(1s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 101 Switching Protocols\r\n"));
    EXPECT_NE(answer.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
    EXPECT_EQ(answer.find("Sec-WebSocket-Extensions"), std::string::npos);
    EXPECT_EQ(answer.find("Sec-WebSocket-Protocol"), std::string::npos);
}

// Browsers connect first and send the request a moment later: the routing
// waits for it and the WebSocket server must still read it at once.
TEST(BridgeUpgrade, RequestArrivingAfterTheConnectIsAnsweredAtOnce)
{
    RunningBridge running;
    RawClient client(running.port());
    std::this_thread::sleep_for(100ms);
    client.send(upgrade_request(kTarget, standard_headers()));
    EXPECT_TRUE(client.read_for(1s).starts_with("HTTP/1.1 101 Switching Protocols\r\n"));
}

TEST(BridgeSession, RegistrationSendsTheStateAndAnnouncesTheClient)
{
    RunningBridge running;
    set_bridge_domains(*running.bridge, {"a.example", "b\"q.example"});
    running.events.clear();

    WsClient first(running.port(), kTarget, kOrigin);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.next_text(), R"({"domains":["a.example","b\"q.example"],"endsAtMs":0,"focus":false,"type":"state"})");
    EXPECT_TRUE(eventually([&] { return running.events.names() == std::vector<std::string>{"bridge-changed"}; }));
    auto clients = running.bridge->clients.copy();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].browser, "Tarayıcı");
    EXPECT_EQ(clients[0].id, 1u);
    EXPECT_EQ(clients[0].lastSeenMs, running.clock.now_ms());

    WsClient second(running.port(), kTarget, kOrigin);
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(second.next_text());
    clients = running.bridge->clients.copy();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[1].id, 2u);

    running.bridge->state.with([](BridgeFocus& f) {
        f.focus = true;
        f.endsAtMs = 1'700'000'600'000;
    });
    broadcast_bridge_state(*running.bridge);
    const std::string want = R"({"domains":["a.example","b\"q.example"],"endsAtMs":1700000600000,"focus":true,"type":"state"})";
    EXPECT_EQ(first.next_text(), want);
    EXPECT_EQ(second.next_text(), want);
    // A settings change broadcasts even when the domains stay the same.
    set_bridge_domains(*running.bridge, {"a.example", "b\"q.example"});
    EXPECT_EQ(first.next_text(), want);
    EXPECT_EQ(second.next_text(), want);
}

TEST(BridgeSession, MessagesFromTheExtension)
{
    RunningBridge running;
    WsClient client(running.port(), kTarget, kOrigin);
    ASSERT_TRUE(client.ok());
    ASSERT_TRUE(client.next_text());
    ASSERT_TRUE(eventually([&] { return running.events.names().size() == 1; }));
    running.events.clear();
    const std::uint64_t registered = running.clock.now_ms();
    auto last_seen = [&] { return running.bridge->clients.copy().at(0).lastSeenMs; };
    auto browser = [&] { return running.bridge->clients.copy().at(0).browser; };

    // Unreadable messages are no sign of life.
    running.clock.set(registered + 1'000);
    client.send_text("not json");
    client.send_text(R"({"type":5})");
    client.send_text(R"({"type":"ping","type":"ping"})");
    client.send_text(R"([])");
    client.send_text(R"({"type":"blocked","domain":null})");
    // A readable one is, and the order of handling is the order of arrival.
    client.send_text(R"({"type":"ping"})");
    ASSERT_TRUE(eventually([&] { return last_seen() == registered + 1'000; }));
    EXPECT_TRUE(running.events.names().empty());

    client.send_text(R"({"type":"hello","browser":""})");
    ASSERT_TRUE(eventually([&] { return running.events.names().size() == 1; }));
    EXPECT_EQ(browser(), "Tarayıcı");
    client.send_text(R"({"browser":"Brave","type":"hello"})");
    ASSERT_TRUE(eventually([&] { return running.events.names().size() == 2; }));
    EXPECT_EQ(browser(), "Brave");

    client.send_text(R"({"type":"blocked","domain":"example.com"})");
    client.send_text(R"(["blocked","","not-in-the-list.example"])");
    client.send_text(R"({"type":"blocked"})");
    client.send_text(R"({"type":"other","extra":[1,2]})");
    ASSERT_TRUE(eventually([&] { return running.events.names().size() == 5; }));
    auto events = running.events.events();
    EXPECT_EQ(events[0].name, "bridge-changed");
    EXPECT_EQ(events[0].payload, "null");
    EXPECT_EQ(events[2].name, "blocked");
    EXPECT_EQ(events[2].payload, R"({"kind":"site","name":"example.com","ruleId":"example.com"})");
    EXPECT_EQ(events[3].payload, R"({"kind":"site","name":"not-in-the-list.example","ruleId":"not-in-the-list.example"})");
    EXPECT_EQ(events[4].payload, R"({"kind":"site","name":"","ruleId":""})");
}

TEST(BridgeSession, CloseFromTheExtensionIsAnsweredAndEndsTheSession)
{
    RunningBridge running;
    WsClient client(running.port(), kTarget, kOrigin);
    ASSERT_TRUE(client.ok());
    ASSERT_TRUE(client.next_text());
    ASSERT_EQ(running.bridge->senders.copy().size(), 1u);
    running.events.clear();

    EXPECT_TRUE(client.close_handshake());
    EXPECT_TRUE(eventually([&] { return running.bridge->clients.copy().empty(); }));
    EXPECT_TRUE(running.bridge->senders.copy().empty());
    EXPECT_TRUE(eventually([&] { return running.events.names() == std::vector<std::string>{"bridge-changed"}; }));
}

TEST(BridgeSession, DroppedConnectionEndsTheSession)
{
    RunningBridge running;
    {
        WsClient client(running.port(), kTarget, kOrigin);
        ASSERT_TRUE(client.ok());
        ASSERT_TRUE(client.next_text());
    }
    EXPECT_TRUE(eventually([&] { return running.bridge->clients.copy().empty(); }));
    EXPECT_TRUE(running.wait_idle());
}

// A client that stops reading: sends pile up in the socket buffers until one
// can't finish in time, and the session ends instead of blocking for ever.
TEST(BridgeSession, StalledClientIsEnded)
{
    RunningBridge running;
    RawClient client(running.port());
    int small = 4096;
    ::setsockopt(client.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    client.send(upgrade_request(kTarget, standard_headers()));
    ASSERT_TRUE(eventually([&] { return running.bridge->clients.copy().size() == 1; }));

    std::vector<std::string> many(20'000, "some-long-domain-name-to-fill-buffers.example");
    for (int i = 0; i < 40; ++i)
        set_bridge_domains(*running.bridge, many);
    EXPECT_TRUE(eventually([&] { return running.bridge->clients.copy().empty(); }, 15s));
}

TEST(BridgeIncoming, ReadingTable)
{
    struct Case {
        std::string text;
        std::optional<std::vector<std::string>> want; // type, browser, domain
    } cases[] = {
        {R"({"type":"hello","browser":"Firefox"})", {{"hello", "Firefox", ""}}},
        {R"({"domain":"x.example","type":"blocked"})", {{"blocked", "", "x.example"}}},
        {R"( {"type":"ping","other":{"a":[null]}} )", {{"ping", "", ""}}},
        {R"({"type":"whatever"})", {{"whatever", "", ""}}},
        {R"(["hello"])", {{"hello", "", ""}}},
        {R"(["blocked","Edge","y.example"])", {{"blocked", "Edge", "y.example"}}},
        {R"([])", std::nullopt},
        {R"(["a","b","c","d"])", std::nullopt},
        {R"([1])", std::nullopt},
        {R"({"Type":"ping"})", std::nullopt},
        {R"({"browser":"x"})", std::nullopt},
        {R"({"type":null})", std::nullopt},
        {R"({"type":"hello","browser":7})", std::nullopt},
        {R"({"type":"ping","type":"ping"})", std::nullopt},
        {R"({"type":"ping"} x)", std::nullopt},
        {R"("ping")", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Incoming> got = read_incoming(c.text);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (got) {
            EXPECT_EQ((std::vector<std::string>{got->type, got->browser, got->domain}), *c.want) << c.text;
        }
    }
}

TEST(BridgeLiveness, HeardWithinTheLast29999Ms)
{
    BridgeState bridge(kBridgeToken);
    const std::uint64_t now = 1'700'000'000'000;
    bridge.clients.with([&](std::vector<BridgeClient>& clients) {
        clients.push_back({"A", 1, now - 29'999});
        clients.push_back({"B", 2, now - 30'000});
        clients.push_back({"C", 3, now + 5'000}); // the clock went back
        clients.push_back({"D", 4, now});
    });
    std::vector<std::string> live;
    for (const LiveBridgeClient& client : live_bridge_connections(bridge, now))
        live.push_back(client.browser);
    EXPECT_EQ(live, (std::vector<std::string>{"A", "C", "D"}));
}

} // namespace
} // namespace vx::test
