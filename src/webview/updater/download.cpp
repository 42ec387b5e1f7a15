#include "webview/updater/download.h"

#include "platform/https.h"

namespace vx::updater {

namespace {

constexpr int kMaxRedirects = 5;
// A transfer that receives nothing for a minute ends before its time limit.
constexpr std::chrono::seconds kStallLimit{60};

} // namespace

std::expected<std::string, std::string> https_get(std::string_view url, const DownloadLimits& limits,
                                                  const HttpsOptions& options, const DownloadObserver& observer)
{
    HttpsRequest request;
    request.url = std::string(url);
    request.max_redirects = kMaxRedirects;
    request.max_bytes = limits.max_bytes;
    request.time_limit = limits.time_limit;
    request.stall_limit = kStallLimit;
    request.ca_file = options.ca_file;

    HttpsObserver watch;
    // Only a 200 answer's body is read, and only then is the start reported.
    watch.head = [&observer](long status, std::optional<std::uint64_t> length) {
        if (status != 200)
            return false;
        if (observer.started)
            observer.started(length);
        return true;
    };
    watch.progress = observer.progress;
    watch.cancelled = observer.cancelled;

    auto answer = https_exchange(request, watch);
    if (!answer)
        return std::unexpected(answer.error());
    if (answer->over_limit)
        return std::unexpected("the answer is larger than " + std::to_string(limits.max_bytes) + " bytes");
    if (answer->status != 200)
        return std::unexpected("the server answered with status " + std::to_string(answer->status));
    return std::move(answer->body);
}

} // namespace vx::updater
