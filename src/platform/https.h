#pragma once
// One HTTPS exchange on the platform's client: libcurl on Linux (opened at
// the first request, platform/linux/curl_library.h), WinHTTP on Windows.
// The rules are the same on both: https only, also after a redirect; the
// peer's certificate and host name checked; the body capped; a fresh
// client per exchange, nothing logged and nothing kept.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

using HttpsHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpsRequest {
    std::string url;
    HttpsHeaders headers;
    // A POST of these bytes when set (sent at once, without waiting for
    // "100 Continue"); a GET otherwise.
    std::optional<std::string_view> body;
    // Redirects followed, each only to an https address. With none, an
    // answer in the 300s comes back as it is.
    int max_redirects = 0;
    // The body's cap: an answer announced or grown past it ends there.
    std::size_t max_bytes = 0;
    // The whole exchange's limit.
    std::chrono::milliseconds time_limit{10'000};
    // When set, an exchange that receives nothing for this long ends before
    // its time limit.
    std::chrono::seconds stall_limit{0};
    // Trusts this PEM certificate file instead of the system's store.
    std::string ca_file;
};

// Each may be empty.
struct HttpsObserver {
    // The final answer's head (not that of a redirect followed): its status
    // and announced length. False ends the exchange there, the body unread.
    std::function<bool(long status, std::optional<std::uint64_t> length)> head;
    // The length of each piece of the body as it arrives.
    std::function<void(std::size_t length)> progress;
    // Asked now and then; true ends the exchange with an error.
    std::function<bool()> cancelled;
};

struct HttpsAnswer {
    long status = 0;
    // Empty when the answer passed the cap or the observer ended it at its head.
    std::string body;
    bool over_limit = false; // the body was announced or grew past max_bytes
};

// Fails with the client's description when no answer came.
std::expected<HttpsAnswer, std::string> https_exchange(const HttpsRequest& request, const HttpsObserver& observer = {});

// Whether `url` names an https address (the scheme in any letter case).
bool is_https_address(std::string_view url);

} // namespace vx
