// The WebSocket session: acceptance, the refusal's bytes, registration,
// messages both ways, and the session's end.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "bridge_test_client.h"
#include "core/core.h"
#include "core/stats.h"
#include "enforce/bridge_protocol.h"
#include "enforce/bridge_session.h"
#include "platform/event_sink.h"

namespace vx::test {
namespace {

// An extension origin in the lowercase chrome-extension scheme, which the table below accepts; the
// moz-extension scheme is accepted too.
const std::string kOrigin = "chrome-extension://abcdefghijklmnop";
// The token has to be one whole piece of the query, present once and not percent-encoded, as the
// decision table shows case by case.
const std::string kTarget = "/ws?token=" + kBridgeToken;

// Builds the raw head: the request line, each header followed by CRLF, then the blank line that
// ends the head. For example, target "/ws" with no headers gives "GET /ws HTTP/1.1\r\n\r\n".
std::string upgrade_request(std::string target, std::vector<std::string> headers)
{
    std::string request = "GET " + target + " HTTP/1.1\r\n";
    for (const std::string& header : headers)
        request += header + "\r\n";
    return request + "\r\n";
}

// Gives the five headers a valid RFC 6455 upgrade needs, plus Origin. An empty origin leaves the
// Origin header out entirely, which differs from the "Origin:" line with an empty value that
// replaced() can produce. The default port matches the one the table passes to
// judge_bridge_request; live tests pass running.port(), because the Host port must equal the
// listening port.
std::vector<std::string> standard_headers(std::string origin = kOrigin, std::uint16_t port = 47821)
{
    std::vector<std::string> headers{"Host: 127.0.0.1:" + std::to_string(port), "Connection: Upgrade",
                                     "Upgrade: websocket", "Sec-WebSocket-Version: 13",
                                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ=="};
    if (!origin.empty())
        headers.push_back("Origin: " + origin);
    return headers;
}

// Drops every header whose line starts with `name` (a case-sensitive prefix match) and appends
// `line` at the end. An empty `line` therefore just deletes the header.
std::vector<std::string> replaced(std::vector<std::string> headers, std::string_view name, std::string line)
{
    std::erase_if(headers, [&](const std::string& h) { return h.starts_with(name); });
    if (!line.empty())
        headers.push_back(line);
    return headers;
}

// There are three verdicts. A head that fails the RFC 6455 shape gets no_answer: wrong method, not
// HTTP/1.1, no Host, no upgrade token in Connection, an Upgrade other than websocket, version not
// 13, no key, or an unfinished head. A well-formed handshake with a bad token, origin or Host gets
// refuse. Connection is read as a comma list and, like Upgrade and the host name, is matched
// without regard to case. The origin scheme is matched exactly.
TEST(BridgeUpgrade, DecisionTable)
{
    const auto std_headers = standard_headers();
    struct Case {
        std::string name;
        std::string raw;
        BridgeVerdict want;
        // clang-format off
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
        {"localhost host", upgrade_request(kTarget, replaced(std_headers, "Host", "Host: LOCALHOST:47821")), BridgeVerdict::accept},
        {"rebound domain host", upgrade_request(kTarget, replaced(std_headers, "Host", "Host: evil.example:47821")), BridgeVerdict::refuse},
        {"other port in host", upgrade_request(kTarget, replaced(std_headers, "Host", "Host: 127.0.0.1:47822")), BridgeVerdict::refuse},
        {"host without port", upgrade_request(kTarget, replaced(std_headers, "Host", "Host: 127.0.0.1")), BridgeVerdict::refuse},
        {"wrong token first", upgrade_request("/ws?token=x&token=" + kBridgeToken, std_headers), BridgeVerdict::refuse},
        {"right token twice", upgrade_request(kTarget + "&token=" + kBridgeToken, std_headers), BridgeVerdict::refuse},
        {"no host", upgrade_request(kTarget, replaced(std_headers, "Host", "")), BridgeVerdict::no_answer},
        {"POST", "POST " + kTarget + " HTTP/1.1\r\n" + upgrade_request("", std_headers).substr(16), BridgeVerdict::no_answer},
        {"HTTP/1.0", "GET " + kTarget + " HTTP/1.0\r\n" + upgrade_request("", std_headers).substr(15), BridgeVerdict::no_answer},
        {"no upgrade in connection", upgrade_request(kTarget, replaced(std_headers, "Connection", "Connection: keep-alive")), BridgeVerdict::no_answer},
        {"other upgrade", upgrade_request(kTarget, replaced(std_headers, "Upgrade", "Upgrade: websocket2")), BridgeVerdict::no_answer},
        {"version 8", upgrade_request(kTarget, replaced(std_headers, "Sec-WebSocket-Version", "Sec-WebSocket-Version: 8")), BridgeVerdict::no_answer},
        {"no key", upgrade_request(kTarget, replaced(std_headers, "Sec-WebSocket-Key", "")), BridgeVerdict::no_answer},
        {"incomplete", upgrade_request(kTarget, std_headers).substr(0, 40), BridgeVerdict::no_answer},
        {"not HTTP", "hello\r\n\r\n", BridgeVerdict::no_answer},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(judge_bridge_request(c.raw, kBridgeToken, 47821), c.want) << c.name;
}

// For a missing origin and for a web page origin, the server writes the refusal and then closes. A
// malformed upgrade is closed without a single byte. None of these leaves a client or an event
// behind.
TEST(BridgeUpgrade, RefusalIsThe34BytesAndNothingIsRegistered)
{
    RunningBridge running;
    for (std::string origin : {std::string(), std::string("https://example.com")}) {
        RawClient client(running.port());
        client.send(upgrade_request(kTarget, standard_headers(origin, running.port())));
        // The byte count works out as 26 bytes for the status line and blank line plus 8 for the
        // body, which makes the 34 checked below.
        EXPECT_EQ(client.read_until_closed(), "HTTP/1.1 403 Forbidden\r\n\r\nyetkisiz");
    }
    EXPECT_EQ(kBridgeRefusal.size(), 34u);
    RawClient broken(running.port());
    broken.send(upgrade_request(
        kTarget,
        replaced(standard_headers(kOrigin, running.port()), "Sec-WebSocket-Version", "Sec-WebSocket-Version: 8")));
    // read_until_closed returns "" only when the server closed without sending anything; a timeout
    // would give nullopt instead.
    EXPECT_EQ(broken.read_until_closed(), "") << "a failed RFC 6455 check gets no answer";
    // The refusal and the silent close both happen before registration, so the client list stays
    // empty.
    EXPECT_TRUE(running.bridge->clients.copy().empty());
    EXPECT_TRUE(running.events.names().empty());
}

// The key is the sample key from RFC 6455. The accept header must carry the value the RFC derives
// from it: SHA-1 of the key plus the fixed GUID, in base64.
TEST(BridgeUpgrade, AcceptedAnswerIsTheStandardOneWithoutExtensions)
{
    RunningBridge running;
    RawClient client(running.port());
    client.send(upgrade_request(kTarget, standard_headers(kOrigin, running.port())));
    // The 101 answer, then the first state message in a frame.
    std::string answer = client.read_for(1s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 101 Switching Protocols\r\n"));
    EXPECT_NE(answer.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
    // The answer negotiates no compression and no subprotocol, so the frames sent afterwards are
    // plain.
    EXPECT_EQ(answer.find("Sec-WebSocket-Extensions"), std::string::npos);
    EXPECT_EQ(answer.find("Sec-WebSocket-Protocol"), std::string::npos);
}

// Browsers connect first and send the request a moment later: the routing
// waits for it and the WebSocket server must still read it at once.
TEST(BridgeUpgrade, RequestArrivingAfterTheConnectIsAnsweredAtOnce)
{
    RunningBridge running;
    RawClient client(running.port());
    // The pause lets the server accept the TCP connection before any request byte exists.
    std::this_thread::sleep_for(100ms);
    client.send(upgrade_request(kTarget, standard_headers(kOrigin, running.port())));
    EXPECT_TRUE(client.read_for(1s).starts_with("HTTP/1.1 101 Switching Protocols\r\n"));
}

TEST(BridgeSession, RegistrationSendsTheStateAndAnnouncesTheClient)
{
    RunningBridge running;
    // The second domain contains a quote, to check that the state JSON escapes it.
    set_bridge_domains(*running.bridge, {"a.example", "b\"q.example"});
    // Clears any events from the setup, so only what registration emits is counted.
    running.events.clear();

    WsClient first(running.port(), kTarget, kOrigin);
    ASSERT_TRUE(first.ok());
    // Keys appear in alphabetical order. Before any focus is set, endsAtMs is 0 and focus is
    // false.
    EXPECT_EQ(first.next_text(),
              R"({"domains":["a.example","b\"q.example"],"endsAtMs":0,"focus":false,"type":"state"})");
    // The event is raised on the server's side, hence the polling.
    EXPECT_TRUE(eventually([&] { return running.events.names() == std::vector<std::string>{"bridge-changed"}; }));
    auto clients = running.bridge->clients.copy();
    ASSERT_EQ(clients.size(), 1u);
    // A client that has not sent a hello carries this default browser name.
    EXPECT_EQ(clients[0].browser, "Tarayıcı");
    // Ids count up from 1 in order of registration; the second session below gets 2.
    EXPECT_EQ(clients[0].id, 1u);
    // lastSeenMs comes from the test clock at the moment of registration.
    EXPECT_EQ(clients[0].lastSeenMs, running.clock.now_ms());

    WsClient second(running.port(), kTarget, kOrigin);
    ASSERT_TRUE(second.ok());
    // Waiting for the first state ensures the second session is registered before the list is
    // read.
    ASSERT_TRUE(second.next_text());
    clients = running.bridge->clients.copy();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[1].id, 2u);

    // Changing the shared state under its lock sends nothing by itself; clients hear of it only
    // through broadcast_bridge_state.
    running.bridge->state.with([](BridgeFocus& f) {
        f.focus = true;
        f.endsAtMs = 1'700'000'600'000;
    });
    broadcast_bridge_state(*running.bridge);
    const std::string want
        = R"({"domains":["a.example","b\"q.example"],"endsAtMs":1700000600000,"focus":true,"type":"state"})";
    EXPECT_EQ(first.next_text(), want);
    EXPECT_EQ(second.next_text(), want);
    // A settings change broadcasts even when the domains stay the same.
    set_bridge_domains(*running.bridge, {"a.example", "b\"q.example"});
    EXPECT_EQ(first.next_text(), want);
    EXPECT_EQ(second.next_text(), want);
}

// Five messages are sent that read_incoming rejects, then a ping. Then come hellos and blocked
// reports, whose payloads are checked in order.
TEST(BridgeSession, MessagesFromTheExtension)
{
    RunningBridge running;
    WsClient client(running.port(), kTarget, kOrigin);
    ASSERT_TRUE(client.ok());
    ASSERT_TRUE(client.next_text());
    ASSERT_TRUE(eventually([&] { return running.events.names().size() == 1; }));
    running.events.clear();
    const std::uint64_t registered = running.clock.now_ms();
    // at(0) throws if the session has been dropped from the list.
    auto last_seen = [&] { return running.bridge->clients.copy().at(0).lastSeenMs; };
    auto browser = [&] { return running.bridge->clients.copy().at(0).browser; };

    // Unreadable messages are no sign of life.
    running.clock.set(registered + 1'000);
    // These five are not JSON, a non-string type, a duplicated key, an empty array and a null
    // domain. None of them moves lastSeenMs or raises an event.
    client.send_text("not json");
    client.send_text(R"({"type":5})");
    client.send_text(R"({"type":"ping","type":"ping"})");
    client.send_text(R"([])");
    client.send_text(R"({"type":"blocked","domain":null})");
    // A readable one is, and the order of handling is the order of arrival.
    client.send_text(R"({"type":"ping"})");
    // Because handling follows arrival order, once the ping's time shows up all five earlier
    // messages have been handled. Only then does the empty event check below prove something.
    ASSERT_TRUE(eventually([&] { return last_seen() == registered + 1'000; }));
    EXPECT_TRUE(running.events.names().empty());

    // An empty browser name keeps the default name, yet it still raises a bridge-changed event.
    client.send_text(R"({"type":"hello","browser":""})");
    ASSERT_TRUE(eventually([&] { return running.events.names().size() == 1; }));
    EXPECT_EQ(browser(), "Tarayıcı");
    // Key order does not matter.
    client.send_text(R"({"browser":"Brave","type":"hello"})");
    ASSERT_TRUE(eventually([&] { return running.events.names().size() == 2; }));
    EXPECT_EQ(browser(), "Brave");

    // The next three are blocked reports: the object form, the array form with an empty browser
    // slot, and one without a domain, which reports an empty name. The "other" type is read but
    // raises no event. That makes five events in all: two hellos and three blocks.
    client.send_text(R"({"type":"blocked","domain":"example.com"})");
    client.send_text(R"(["blocked","","not-in-the-list.example"])");
    client.send_text(R"({"type":"blocked"})");
    client.send_text(R"({"type":"other","extra":[1,2]})");
    ASSERT_TRUE(eventually([&] { return running.events.names().size() == 5; }));
    auto events = running.events.events();
    EXPECT_EQ(events[0].name, "bridge-changed");
    // bridge-changed carries no data, so its payload is the JSON null.
    EXPECT_EQ(events[0].payload, "null");
    EXPECT_EQ(events[2].name, "blocked");
    // The reported domain becomes both name and ruleId, and the kind is site. It is not checked
    // against the bridge's domain list.
    EXPECT_EQ(events[2].payload, R"({"kind":"site","name":"example.com","ruleId":"example.com"})");
    EXPECT_EQ(events[3].payload,
              R"({"kind":"site","name":"not-in-the-list.example","ruleId":"not-in-the-list.example"})");
    EXPECT_EQ(events[4].payload, R"({"kind":"site","name":"","ruleId":""})");
}

// Each tab the extension reports closed is counted in the statistics by the
// session itself; a domain that cannot be one is not, though the page still
// hears of it.
TEST(BridgeSession, AReportedBlockIsCountedWhereItArrives)
{
    CoreFixture f;
    // Both counted blocks below carry this time, 5'000.
    f.clock.set(5'000);
    // Passing the core lets the session record each block in the core's statistics.
    RunningBridge running({}, f.core.get());
    WsClient client(running.port(), kTarget, kOrigin);
    ASSERT_TRUE(client.ok());
    ASSERT_TRUE(client.next_text());
    ASSERT_TRUE(eventually([&] { return running.events.names().size() == 1; }));

    client.send_text(R"({"type":"blocked","domain":"example.com"})");
    // "no dot" still raises a blocked event, for four events in all (registration plus three).
    // Only the two example.com reports reach the statistics.
    client.send_text(R"({"type":"blocked","domain":"no dot"})");
    client.send_text(R"({"type":"blocked","domain":"example.com"})");
    ASSERT_TRUE(eventually([&] { return running.events.names().size() == 4; }));
    EXPECT_EQ(f.core->stats.copy().events,
              (std::vector<BlockEvent>{{5'000, "site", "example.com"}, {5'000, "site", "example.com"}}));
    // On disk there is only one entry so far: the second example.com report is held in memory.
    EXPECT_EQ(Stats::load(f.core->stats_path).events.size(), 1u) << "the first is written at once";
}

TEST(BridgeSession, CloseFromTheExtensionIsAnsweredAndEndsTheSession)
{
    RunningBridge running;
    WsClient client(running.port(), kTarget, kOrigin);
    ASSERT_TRUE(client.ok());
    ASSERT_TRUE(client.next_text());
    // Each session holds one sender, so this count follows the session.
    ASSERT_EQ(running.bridge->senders.copy().size(), 1u);
    running.events.clear();

    // Succeeds only if the server answers the close frame within the limit.
    EXPECT_TRUE(client.close_handshake());
    // Ending the session removes both its client entry and its sender, then announces the change.
    EXPECT_TRUE(eventually([&] { return running.bridge->clients.copy().empty(); }));
    EXPECT_TRUE(running.bridge->senders.copy().empty());
    EXPECT_TRUE(eventually([&] { return running.events.names() == std::vector<std::string>{"bridge-changed"}; }));
}

TEST(BridgeSession, DroppedConnectionEndsTheSession)
{
    RunningBridge running;
    {
        // The client is destroyed at the end of this scope, which closes the socket without any
        // close frame.
        WsClient client(running.port(), kTarget, kOrigin);
        ASSERT_TRUE(client.ok());
        ASSERT_TRUE(client.next_text());
    }
    EXPECT_TRUE(eventually([&] { return running.bridge->clients.copy().empty(); }));
    // wait_idle is true once the server counts no open connections.
    EXPECT_TRUE(running.wait_idle());
}

// A client that stops reading: sends pile up in the socket buffers until one
// can't finish in time, and the session ends instead of blocking for ever.
TEST(BridgeSession, StalledClientIsEnded)
{
    RunningBridge running;
    RawClient client(running.port());
    // A small receive buffer makes the server's sends back up after a few frames.
    client.set_receive_buffer(4096);
    client.send(upgrade_request(kTarget, standard_headers(kOrigin, running.port())));
    // The raw client upgrades and is registered, but it never reads a byte.
    ASSERT_TRUE(eventually([&] { return running.bridge->clients.copy().size() == 1; }));

    // Each name is 45 characters; with quotes and a comma that is 48, so one state message is
    // about 960,000 bytes. Forty broadcasts come to far more than the buffers can hold.
    std::vector<std::string> many(20'000, "some-long-domain-name-to-fill-buffers.example");
    for (int i = 0; i < 40; ++i)
        set_bridge_domains(*running.bridge, many);
    EXPECT_TRUE(eventually([&] { return running.bridge->clients.copy().empty(); }, 15s));
}

TEST(BridgeSession, SessionThatLeavesAPingUnansweredIsClosed)
{
    BridgeLimits limits;
    // The silence limit is shortened so the test runs in well under a second per cycle.
    limits.silence_limit = 300ms;
    RunningBridge running(limits);
    RawClient silent(running.port()); // upgraded, but never answers anything
    silent.send(upgrade_request(kTarget, standard_headers(kOrigin, running.port())));
    // nullopt would mean the connection was still open at the deadline. A value means the server
    // closed it.
    std::optional<std::string> seen = silent.read_until_closed(3s);
    ASSERT_TRUE(seen) << "closed for its silence";
    // "\x89\x00" is an unmasked, final ping frame with an empty payload.
    EXPECT_NE(seen->find("\x89\x00"), std::string::npos) << "after a ping";

    // Beast answers pings on its own during a read, and closed_by_server keeps a read going.
    WsClient live(running.port(), kTarget, kOrigin); // its client answers pings while it reads
    ASSERT_TRUE(live.ok());
    // 1500 ms covers five silence limits.
    EXPECT_FALSE(live.closed_by_server(1500ms));
    EXPECT_EQ(running.bridge->clients.copy().size(), 1u);
}

// At the connection cap a session that has not yet shown a live extension
// at its end gives way to a new connection, after every connection still in
// its handshake; a session that has is never pushed out.
TEST(BridgeCap, SessionsGiveWayUntilTheirExtensionSpeaks)
{
    BridgeLimits limits;
    // The cap is three connections, whatever their stage.
    limits.max_connections = 3;
    RunningBridge running(limits);
    const std::uint16_t port = running.port();
    // This client upgrades and is registered, but it never sends a message, so its extension never
    // shows itself live.
    RawClient stalled(port);
    stalled.send(upgrade_request(kTarget, standard_headers(kOrigin, port)));
    ASSERT_TRUE(eventually([&] { return running.bridge->clients.copy().size() == 1; }));
    WsClient live(port, kTarget, kOrigin);
    ASSERT_TRUE(live.ok());
    ASSERT_TRUE(live.next_text()); // the first state
    // The hello marks this session's extension as live.
    live.send_text(R"({"type":"hello","browser":"Chromium"})");
    ASSERT_TRUE(eventually([&] {
        auto clients = running.bridge->clients.copy();
        return clients.size() == 2 && clients[1].browser == "Chromium";
    }));
    // Connected but sending nothing, this one stays in its handshake.
    RawClient idle(port);
    // The cap is now full: one stalled session, one live session and one handshake.
    ASSERT_TRUE(eventually([&] { return running.server->open_connections() == 3; }));

    RawClient pairing(port); // takes the place of the idle one
    // A fourth connection arrives over the cap; the connection still in its handshake is closed to
    // make room.
    pairing.send(pairing_request(port, {"X-Quor-Extension: 1"}));
    EXPECT_EQ(pairing.read_until_closed(2s)->substr(0, 15), "HTTP/1.1 200 OK");
    // "" means closed without an answer.
    EXPECT_EQ(idle.read_until_closed(1s), "");
    EXPECT_EQ(running.bridge->clients.copy().size(), 2u);

    // The pairing connection has closed by now, so this third connection fits under the cap
    // without pushing anything out.
    RawClient stalled2(port);
    stalled2.send(upgrade_request(kTarget, standard_headers(kOrigin, port)));
    ASSERT_TRUE(eventually([&] { return running.bridge->clients.copy().size() == 3; }));
    RawClient idle2(port); // no handshake left to end: the older stalled session goes
    // True means the server closed the stalled session within the second, whatever bytes it had
    // sent before.
    EXPECT_TRUE(stalled.read_until_closed(1s));
    EXPECT_TRUE(eventually([&] { return running.bridge->clients.copy().size() == 2; }));
    RawClient idle3(port); // a connection in its handshake goes before any session
    EXPECT_EQ(idle2.read_until_closed(1s), "");
    // Ending idle2 leaves the two remaining sessions in place.
    EXPECT_EQ(running.bridge->clients.copy().size(), 2u);

    set_bridge_domains(*running.bridge, {"a.example"});
    // The live session survives all of this and still gets every broadcast.
    EXPECT_EQ(live.next_text(), R"({"domains":["a.example"],"endsAtMs":0,"focus":false,"type":"state"})");
    auto clients = running.bridge->clients.copy();
    ASSERT_EQ(clients.size(), 2u);
    // With the first stalled session gone, the live one now comes first in the list.
    EXPECT_EQ(clients[0].browser, "Chromium");
}

TEST(BridgeCap, CapFullOfLiveExtensionsClosesANewConnectionAtOnce)
{
    BridgeLimits limits;
    // With a cap of one connection, the single live session fills it.
    limits.max_connections = 1;
    RunningBridge running(limits);
    WsClient live(running.port(), kTarget, kOrigin);
    ASSERT_TRUE(live.ok());
    // The ping marks the extension live once the server has read it.
    live.send_text(R"({"type":"ping"})");
    ASSERT_TRUE(live.next_text());
    ASSERT_TRUE(eventually([&] { return running.bridge->clients.copy().size() == 1; }));
    std::this_thread::sleep_for(100ms); // the ping has been read
    RawClient late(running.port());
    // The late connection is closed with no bytes, and the live one is left alone.
    EXPECT_EQ(late.read_until_closed(1s), "");
    EXPECT_FALSE(live.closed_by_server(200ms));
}

TEST(BridgeCap, ExtensionGetsInWithinASecondPastHundredsOfIdleAndStalledConnections)
{
    // Default limits apply, so the server uses its own connection cap.
    RunningBridge running; // the program's own cap
    const std::uint16_t port = running.port();
    std::vector<std::unique_ptr<RawClient>> idle, stalled;
    for (int i = 0; i < 100; ++i)
        idle.push_back(std::make_unique<RawClient>(port));
    for (int i = 0; i < 100; ++i) {
        stalled.push_back(std::make_unique<RawClient>(port));
        stalled.back()->send(upgrade_request(kTarget, standard_headers(kOrigin, port)));
    }
    // Waits until at least half of the stalled upgrades are registered, so that the cap is under
    // pressure.
    ASSERT_TRUE(eventually([&] { return running.bridge->clients.copy().size() >= 50; }, 5s));

    auto start = std::chrono::steady_clock::now();
    RawClient pairing(port);
    // The pairing request carries the extension header and an extension origin; the test expects a
    // 200 answer whose body ends with the token.
    pairing.send(pairing_request(port, {"X-Quor-Extension: 1", "Origin: " + kOrigin}));
    std::optional<std::string> answer = pairing.read_until_closed(1s);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->starts_with("HTTP/1.1 200 OK"));
    // The token is the last 32 bytes of the pairing answer.
    std::string token = answer->substr(answer->size() - 32);
    WsClient extension(port, "/ws?token=" + token, kOrigin);
    ASSERT_TRUE(extension.ok());
    std::optional<std::string> state = extension.next_text(1s);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->ends_with(R"("type":"state"})"));
    // The one second covers pairing, the upgrade and the first state message together.
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

// The object form needs a string "type" under that exact key name. browser and domain, when
// present, must be strings, and other keys may hold anything. Any key given twice, trailing text
// or a non-object, non-array top level is rejected. The array form holds one to three strings in
// the order type, browser, domain. Missing fields come back empty.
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
    // The presence check comes first as an ASSERT, so *c.want is read only when a value is
    // expected.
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
    // The time is in milliseconds since the epoch.
    const std::uint64_t now = 1'700'000'000'000;
    bridge.clients.with([&](std::vector<BridgeClient>& clients) {
        clients.push_back({"A", 1, now - 29'999});
        // An entry exactly 30'000 ms old is no longer live, so the bound is strict.
        clients.push_back({"B", 2, now - 30'000});
        // An entry seen after `now` still counts as live, so a clock that goes back does not drop
        // clients.
        clients.push_back({"C", 3, now + 5'000}); // the clock went back
        clients.push_back({"D", 4, now});
    });
    std::vector<std::string> live;
    for (const LiveBridgeClient& client : live_bridge_connections(bridge, now))
        live.push_back(client.browser);
    // Live clients keep their list order.
    EXPECT_EQ(live, (std::vector<std::string>{"A", "C", "D"}));
}

} // namespace
} // namespace vx::test
