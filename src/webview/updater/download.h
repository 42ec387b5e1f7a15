#pragma once
// Fetching the feed and the package over HTTPS into memory, within a size
// and a time limit, reporting the length and each chunk as they come.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vx::updater {

struct DownloadLimits {
    std::size_t max_bytes = 0;
    std::chrono::seconds time_limit{0};
};

// Each may be empty. `started` gets the announced length, if any;
// `progress` the length of each chunk received.
struct DownloadObserver {
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    std::function<void(std::size_t chunk_length)> progress;
    // Asked now and then; true ends the transfer.
    std::function<bool()> cancelled;
};

struct HttpsOptions {
    std::string ca_file; // trust this certificate file instead of the system's
};

// GET `url`: https only, also after redirects; the peer's certificate and
// host name checked; a status other than 200, a body over the limit or a
// transfer over the time limit is an error.
std::expected<std::string, std::string> https_get(std::string_view url, const DownloadLimits& limits,
                                                  const HttpsOptions& options, const DownloadObserver& observer = {});

} // namespace vx::updater
