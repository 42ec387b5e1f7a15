// The WinHTTP client against a loopback HTTPS server with a certificate made
// for the run (https_stand_in.sh).

#include <winsock2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/https.h"
#include "support/windows_https_stand_in.h"

namespace vx {
namespace {

TEST(WinHttpExchange, RefusalsWithoutAServer)
{
    HttpsRequest request;
    request.time_limit = std::chrono::milliseconds(2000);
    request.url = "http://127.0.0.1:1/x";
    auto plain = https_exchange(request);
    ASSERT_FALSE(plain);
    EXPECT_NE(plain.error().find("https"), std::string::npos) << plain.error();

    request.url = "https://127.0.0.1:1/auth";
    request.body = "{}";
    auto closed = https_exchange(request);
    ASSERT_FALSE(closed);
    EXPECT_FALSE(closed.error().empty());

    request.ca_file = "C:\\nowhere\\ca.pem";
    EXPECT_FALSE(https_exchange(request));
}

class WinHttpStandIn : public testing::Test {
protected:
    void SetUp() override
    {
        auto stand_in = test::HttpsStandIn::find();
        if (!stand_in)
            GTEST_SKIP() << "no HTTPS stand-in (VX_HTTPS_STAND_IN)";
        dir_ = stand_in->folder;
        base_ = stand_in->base_url;
        stalling_ = stand_in->stalling_url;
    }

    HttpsRequest request(const std::string& path) const
    {
        HttpsRequest r;
        r.url = base_ + path;
        r.headers = {{"apikey", "key"}};
        r.max_bytes = 1024;
        r.ca_file = dir_ + "\\ca.pem";
        return r;
    }

    std::string dir_;
    std::string base_;
    std::string stalling_;
};

// A loopback port that takes connections and never answers, not even the
// TLS handshake.
struct SilentServer {
    SOCKET listener = INVALID_SOCKET;
    int port = 0;

    SilentServer()
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return;
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(listener, 4) == 0
            && getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (listener != INVALID_SOCKET)
            closesocket(listener);
        WSACleanup();
    }
};

// One time limit covers the exchange from the connection to the body's
// end, whichever step the server holds up.
TEST_F(WinHttpStandIn, TheTimeLimitCoversTheWholeExchange)
{
    SilentServer silent;
    ASSERT_NE(silent.port, 0);
    struct Case {
        const char* what;
        std::string base;
    };
    for (const Case& c : {Case{"no answer to the connection", "https://127.0.0.1:" + std::to_string(silent.port)},
                          Case{"a late head, then part of the body", stalling_}}) {
        HttpsRequest slow = request("/feed");
        slow.url = c.base + "/feed";
        slow.max_bytes = 2 << 20;
        slow.time_limit = std::chrono::milliseconds(2000);
        const auto start = std::chrono::steady_clock::now();
        auto answer = https_exchange(slow);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(answer) << c.what;
        EXPECT_EQ(answer.error(), "the exchange took longer than its time limit") << c.what;
        EXPECT_LT(took, std::chrono::milliseconds(2500)) << c.what;
        EXPECT_GE(took, std::chrono::milliseconds(1900)) << c.what;
    }
}

TEST_F(WinHttpStandIn, AnswersWithItsCertificatePinned)
{
    auto answer = https_exchange(request("/answer"));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "{\"ok\":true}");
    EXPECT_FALSE(answer->over_limit);

    // Another certificate pinned: the server is not the one expected.
    auto other = request("/answer");
    other.ca_file = dir_ + "\\other.pem";
    EXPECT_FALSE(https_exchange(other));
    // Nothing pinned: the system doesn't trust the made-up certificate.
    auto system = request("/answer");
    system.ca_file.clear();
    EXPECT_FALSE(https_exchange(system));
}

TEST_F(WinHttpStandIn, RedirectsAsTheCallerAsks)
{
    // None followed: the answer that points elsewhere comes back as it is.
    auto moved = https_exchange(request("/moved"));
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(moved->status, 302);
    EXPECT_TRUE(moved->body.empty());

    // Followed to an https address.
    auto hop = request("/hop");
    hop.max_redirects = 5;
    auto followed = https_exchange(hop);
    ASSERT_TRUE(followed) << followed.error();
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->body, "{\"ok\":true}");

    // Never to an http one.
    auto plain = request("/plain");
    plain.max_redirects = 5;
    auto refused = https_exchange(plain);
    EXPECT_TRUE(!refused || refused->status == 302) << refused->status;
}

TEST_F(WinHttpStandIn, TheObserverSeesTheHeadAndEachPieceAndTheCapHolds)
{
    std::optional<long> status;
    std::optional<std::uint64_t> length;
    std::size_t received = 0;
    HttpsObserver observer;
    observer.head = [&](long s, std::optional<std::uint64_t> l) {
        status = s;
        length = l;
        return true;
    };
    observer.progress = [&](std::size_t piece) { received += piece; };
    auto answer = https_exchange(request("/answer"), observer);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(status, 200);
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(received, 11u);

    // A head refused: the body is not read.
    observer.head = [](long, std::optional<std::uint64_t>) { return false; };
    auto headed = https_exchange(request("/answer"), observer);
    ASSERT_TRUE(headed) << headed.error();
    EXPECT_EQ(headed->status, 200);
    EXPECT_TRUE(headed->body.empty());

    // An answer announced over the cap is not read either.
    auto capped = request("/answer");
    capped.max_bytes = 5;
    auto over = https_exchange(capped);
    ASSERT_TRUE(over) << over.error();
    EXPECT_TRUE(over->over_limit);
    EXPECT_TRUE(over->body.empty());

    // A cancelled exchange is no answer.
    HttpsObserver cancelling;
    cancelling.cancelled = [] { return true; };
    EXPECT_FALSE(https_exchange(request("/answer"), cancelling));
}

} // namespace
} // namespace vx
