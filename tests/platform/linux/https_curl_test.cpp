#include "platform/linux/https_curl.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx {
namespace {

// The real library's setopt, and the one option the table below refuses as
// a libcurl that does not know it would.
CURLcode (*real_setopt)(CURL*, CURLoption, ...) = nullptr;
CURLoption refused_option = CURLOPT_LASTENTRY;

CURLcode refusing_setopt(CURL* curl, CURLoption option, ...)
{
    if (option == refused_option)
        return CURLE_UNKNOWN_OPTION;
    // The option's number says the type of its one argument.
    va_list list;
    va_start(list, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        code = real_setopt(curl, option, va_arg(list, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        code = real_setopt(curl, option, va_arg(list, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        code = real_setopt(curl, option, va_arg(list, void (*)()));
    else
        code = real_setopt(curl, option, va_arg(list, curl_off_t));
    va_end(list);
    return code;
}

// A loopback port that takes connections and never answers.
struct SilentListener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int port = 0;

    SilentListener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd, 4) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd); }

    bool was_reached() const
    {
        const int connection = ::accept(fd, nullptr, nullptr);
        if (connection < 0)
            return false;
        ::close(connection);
        return true;
    }
};

// A libcurl that refuses an option (the protocol lists are unknown before
// 7.85) would otherwise run the exchange without that rule, and follow a
// redirect to http: the exchange ends before it connects anywhere.
TEST(LinuxHttpsExchange, AnOptionTheLibraryRefusesEndsTheExchangeBeforeItConnects)
{
    auto loaded = load_curl();
    ASSERT_TRUE(loaded) << loaded.error();
    CurlLibrary lib = **loaded;
    real_setopt = lib.easy_setopt;
    lib.easy_setopt = refusing_setopt;

    struct Case {
        CURLoption option;
        const char* says;
    };
    for (const Case& c : {Case{CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR"},
                          Case{CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR"},
                          Case{CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST"}}) {
        SilentListener server;
        ASSERT_NE(server.port, 0);
        refused_option = c.option;
        HttpsRequest request;
        request.url = "https://127.0.0.1:" + std::to_string(server.port) + "/feed";
        request.max_redirects = 3;
        request.max_bytes = 1024;
        request.time_limit = std::chrono::milliseconds(1500);
        auto answer = https_exchange_on(lib, request, {});
        ASSERT_FALSE(answer) << c.says;
        EXPECT_EQ(answer.error(),
                  std::string("the HTTPS client refused its setting ") + c.says
                      + " (An unknown option was passed in to libcurl); it needs libcurl 7.85 or later");
        EXPECT_FALSE(server.was_reached()) << c.says;
    }

    // The same table refusing nothing reaches the server (which never
    // answers, so the exchange ends at its time limit).
    SilentListener server;
    refused_option = CURLOPT_LASTENTRY;
    HttpsRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(server.port) + "/feed";
    request.max_bytes = 1024;
    request.time_limit = std::chrono::milliseconds(300);
    EXPECT_FALSE(https_exchange_on(lib, request, {}));
    EXPECT_TRUE(server.was_reached());
}

} // namespace
} // namespace vx
