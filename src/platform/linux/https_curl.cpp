// HTTPS exchanges through libcurl, opened at the first request
// (platform/linux/curl_library.h). Its TLS and protocol options are set
// here only.

#include "platform/https.h"

#include "platform/linux/curl_library.h"
#include "platform/linux/https_curl.h"

namespace vx {

namespace {

struct Transfer {
    const CurlLibrary& lib;
    CURL* curl = nullptr;
    const HttpsRequest& request;
    const HttpsObserver& observer;
    HttpsAnswer answer;
    bool headed = false;  // the final answer's head was taken
    bool stopped = false; // the observer ended the exchange at the head
};

long status_of(const Transfer& t)
{
    long status = 0;
    t.lib.easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// At the first bytes of the final answer's body, or after an empty one.
bool take_head(Transfer& t)
{
    t.headed = true;
    t.answer.status = status_of(t);
    curl_off_t length = -1;
    t.lib.easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0 && static_cast<std::uint64_t>(length) > t.request.max_bytes) {
        t.answer.over_limit = true;
        return false;
    }
    const std::optional<std::uint64_t> announced
        = length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt;
    if (t.observer.head && !t.observer.head(t.answer.status, announced)) {
        t.stopped = true;
        return false;
    }
    // The body grows in place to its announced length, never copied on the way.
    if (announced)
        t.answer.body.reserve(static_cast<std::size_t>(*announced));
    return true;
}

size_t write_body(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (!t.headed) {
        const long status = status_of(t);
        // The body of a redirect about to be followed is not the answer.
        if (t.request.max_redirects > 0 && status >= 300 && status < 400)
            return bytes;
        if (!take_head(t))
            return 0; // ends the transfer
    }
    if (t.answer.body.size() + bytes > t.request.max_bytes) {
        t.answer.over_limit = true;
        return 0;
    }
    t.answer.body.append(data, bytes);
    if (t.observer.progress)
        t.observer.progress(bytes);
    return bytes;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<Transfer*>(user);
    return t.observer.cancelled && t.observer.cancelled() ? 1 : 0;
}

// Each option is one of the exchange's rules: one the library refuses (a
// libcurl before 7.85 does not know the protocol lists) ends the exchange
// before anything is sent, rather than running it without that rule.
struct Options {
    const CurlLibrary& lib;
    CURL* curl;
    std::optional<std::string> refused; // the first refusal's text

    template <typename Value>
    void set(CURLoption option, const char* name, Value value)
    {
        if (refused)
            return;
        const CURLcode code = lib.easy_setopt(curl, option, value);
        if (code == CURLE_OK)
            return;
        refused = std::string("the HTTPS client refused its setting ") + name + " (" + lib.easy_strerror(code) + ")";
        if (code == CURLE_UNKNOWN_OPTION)
            *refused += "; it needs libcurl 7.85 or later";
    }
};

struct CurlHandle {
    const CurlLibrary& lib;
    CURL* curl = lib.easy_init();
    curl_slist* headers = nullptr;
    ~CurlHandle()
    {
        lib.slist_free_all(headers);
        if (curl)
            lib.easy_cleanup(curl);
    }
};

} // namespace

std::expected<HttpsAnswer, std::string> https_exchange_on(const CurlLibrary& lib, const HttpsRequest& request,
                                                          const HttpsObserver& observer)
{
    if (!is_https_address(request.url))
        return std::unexpected("not an https address: " + request.url);
    CurlHandle handle{lib};
    CURL* curl = handle.curl;
    if (!curl)
        return std::unexpected(std::string("the HTTPS client could not be started"));

    // A header the list can't take (no memory) ends the request: it is
    // never sent without one.
    auto add_header = [&](const std::string& line) {
        curl_slist* longer = lib.slist_append(handle.headers, line.c_str());
        if (longer)
            handle.headers = longer;
        return longer != nullptr;
    };
    for (const auto& [name, value] : request.headers)
        if (!add_header(name + ": " + value))
            return std::unexpected(std::string("the request's headers could not be set"));
    if (request.body && !add_header("Expect:"))
        return std::unexpected(std::string("the request's headers could not be set"));

    Transfer t{lib, curl, request, observer, {}};
    Options options{lib, curl};
    options.set(CURLOPT_URL, "CURLOPT_URL", request.url.c_str());
    options.set(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "https");
    options.set(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", "https");
    options.set(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", request.max_redirects > 0 ? 1L : 0L);
    options.set(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", static_cast<long>(request.max_redirects));
    options.set(CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER", 1L);
    options.set(CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST", 2L);
    if (!request.ca_file.empty())
        options.set(CURLOPT_CAINFO, "CURLOPT_CAINFO", request.ca_file.c_str());
    options.set(CURLOPT_VERBOSE, "CURLOPT_VERBOSE", 0L);
    options.set(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
    options.set(CURLOPT_TIMEOUT_MS, "CURLOPT_TIMEOUT_MS", static_cast<long>(request.time_limit.count()));
    if (request.stall_limit.count() > 0) {
        options.set(CURLOPT_LOW_SPEED_LIMIT, "CURLOPT_LOW_SPEED_LIMIT", 1L);
        options.set(CURLOPT_LOW_SPEED_TIME, "CURLOPT_LOW_SPEED_TIME", static_cast<long>(request.stall_limit.count()));
    }
    options.set(CURLOPT_MAXFILESIZE_LARGE, "CURLOPT_MAXFILESIZE_LARGE", static_cast<curl_off_t>(request.max_bytes));
    options.set(CURLOPT_HTTPHEADER, "CURLOPT_HTTPHEADER", handle.headers);
    options.set(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", write_body);
    options.set(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", &t);
    options.set(CURLOPT_NOPROGRESS, "CURLOPT_NOPROGRESS", 0L);
    options.set(CURLOPT_XFERINFOFUNCTION, "CURLOPT_XFERINFOFUNCTION", on_progress);
    options.set(CURLOPT_XFERINFODATA, "CURLOPT_XFERINFODATA", &t);
    if (request.body) {
        options.set(CURLOPT_POST, "CURLOPT_POST", 1L);
        options.set(CURLOPT_POSTFIELDS, "CURLOPT_POSTFIELDS", request.body->data());
        options.set(CURLOPT_POSTFIELDSIZE_LARGE, "CURLOPT_POSTFIELDSIZE_LARGE",
                    static_cast<curl_off_t>(request.body->size()));
    } else {
        options.set(CURLOPT_HTTPGET, "CURLOPT_HTTPGET", 1L);
    }
    if (options.refused)
        return std::unexpected(std::move(*options.refused));

    const CURLcode code = lib.easy_perform(curl);
    // An empty answer never reached the writer.
    if (code == CURLE_OK && !t.headed)
        take_head(t);
    if (code == CURLE_FILESIZE_EXCEEDED) {
        t.answer.status = status_of(t);
        t.answer.over_limit = true;
    }
    const bool ended_here = code == CURLE_WRITE_ERROR && (t.answer.over_limit || t.stopped);
    if (code != CURLE_OK && code != CURLE_FILESIZE_EXCEEDED && !ended_here)
        return std::unexpected(std::string(lib.easy_strerror(code)));
    if (t.answer.over_limit || t.stopped) {
        t.answer.body.clear();
        t.answer.body.shrink_to_fit();
    }
    return std::move(t.answer);
}

std::expected<HttpsAnswer, std::string> https_exchange(const HttpsRequest& request, const HttpsObserver& observer)
{
    auto loaded = load_curl();
    if (!loaded)
        return std::unexpected(loaded.error());
    return https_exchange_on(**loaded, request, observer);
}

} // namespace vx
