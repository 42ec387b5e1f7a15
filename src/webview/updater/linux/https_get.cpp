/*
 * Implements https_get on Linux with libcurl loaded at run time. One easy handle is set up for an
 * https-only, certificate-checked GET within the size and time limits, and a Transfer record
 * shared with the write and progress callbacks collects the body and notes why a transfer was cut
 * short. After easy_perform those notes are checked before curl's result code, so the error names
 * the size or the status rather than curl's write failure.
 */
#include "webview/updater/download.h"

#include "platform/linux/curl_library.h"

namespace vx::updater {

namespace {

constexpr long kMaxRedirects = 5;

// Reaches the callbacks through the WRITEDATA and XFERINFODATA pointers; its pointers borrow
// https_get's arguments and live only for that call.
struct Transfer {
    const CurlLibrary* lib = nullptr;
    CURL* curl = nullptr;
    const DownloadLimits* limits = nullptr;
    const DownloadObserver* observer = nullptr;
    std::string body;
    // started: the status and length were checked once; bad_status: a non-200 answer, kept apart
    // from a write error.
    bool started = false;
    bool over_limit = false;
    bool bad_status = false;
};

// Called for the first bytes of the final answer: a redirect's own body
// never reaches here because its status is not 200.
bool start(Transfer& t)
{
    long status = 0;
    t.lib->easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        t.bad_status = true;
        return false;
    }
    curl_off_t length = -1;
    t.lib->easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // curl reports -1 for an unknown length, and 0 passes, so only a positive announced length is
    // compared with the cap before any byte is kept.
    if (length > 0 && static_cast<std::uint64_t>(length) > t.limits->max_bytes) {
        t.over_limit = true;
        return false;
    }
    t.started = true;
    // The body grows in place to its announced length, never copied on the way.
    if (length > 0)
        t.body.reserve(static_cast<std::size_t>(length));
    // The observer gets the length when known, 0 included, and none for curl's -1.
    if (t.observer->started)
        t.observer->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                        : std::nullopt);
    return true;
}

size_t write_body(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The first call checks the answer once; returning 0, fewer bytes than given, makes curl abort
    // the transfer with a write error.
    if (!t.started && !start(t))
        return 0;
    // A running total: with max_bytes 100 and 90 kept, a 20-byte chunk is refused since 110
    // exceeds 100, and none of it is appended.
    if (t.body.size() + bytes > t.limits->max_bytes) {
        t.over_limit = true;
        return 0; // ends the transfer
    }
    t.body.append(data, bytes);
    if (t.observer->progress)
        t.observer->progress(bytes);
    return bytes;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<Transfer*>(user);
    // A non-zero return aborts the transfer; with no cancelled callback it never does.
    return t.observer->cancelled && t.observer->cancelled() ? 1 : 0;
}

} // namespace

std::expected<std::string, std::string> https_get(std::string_view url, const DownloadLimits& limits,
                                                  const HttpsOptions& options, const DownloadObserver& observer)
{
    // Checked before curl is loaded; the protocol options below keep the same rule for every
    // redirect.
    if (!url.starts_with("https://"))
        return std::unexpected("not an https address: " + std::string(url));
    auto loaded = load_curl();
    if (!loaded)
        return std::unexpected(loaded.error());
    const CurlLibrary& lib = **loaded;
    CURL* curl = lib.easy_init();
    if (!curl)
        return std::unexpected(std::string("the HTTPS client could not be started"));
    Transfer t;
    t.lib = &lib;
    t.curl = curl;
    t.limits = &limits;
    t.observer = &observer;
    const std::string address(url);
    lib.easy_setopt(curl, CURLOPT_URL, address.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes curl check the certificate's name against the host.
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Seconds become milliseconds, so 300 becomes 300000; a zero limit gives 0, which curl takes
    // as no timeout.
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.time_limit.count() * 1000));
    // Lets curl refuse an announced length over the cap itself, which shows as
    // CURLE_FILESIZE_EXCEEDED.
    lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // A transfer that stalls for a minute ends before the time limit.
    lib.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the limit of 1: fewer than one byte per second for 60 seconds ends the
    // transfer.
    lib.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // The transfer-info callback, and so cancellation, runs only with progress turned on.
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    if (!options.ca_file.empty())
        lib.easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());

    const CURLcode code = lib.easy_perform(curl);
    long status = 0;
    // Read after the transfer, so the status is known even when the writer never ran.
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // An empty 200 answer never called the writer.
    if (code == CURLE_OK && !t.started && !t.bad_status)
        start(t);
    lib.easy_cleanup(curl);

    // Size first, then status, then curl's code: a refused chunk surfaces from curl only as a
    // write error, so the flags explain it.
    if (t.over_limit || code == CURLE_FILESIZE_EXCEEDED)
        return std::unexpected("the answer is larger than " + std::to_string(limits.max_bytes) + " bytes");
    if (t.bad_status || (code == CURLE_OK && status != 200))
        return std::unexpected("the server answered with status " + std::to_string(status));
    // Any other failure, such as a cancel, a stall or the time limit, gives curl's own message.
    if (code != CURLE_OK)
        return std::unexpected(std::string(lib.easy_strerror(code)));
    return std::move(t.body);
}

} // namespace vx::updater
