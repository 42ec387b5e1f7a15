// The account service's HTTPS exchanges through libcurl, opened at the
// first request (platform/linux/curl_library.h).

#include "account/https_exchange.h"

#include "platform/linux/curl_library.h"
#include "util/lang.h"

namespace vx {

namespace {

// Collects the answer body across write callbacks; over_limit records that the cap stopped the
// transfer.
struct Sink {
    std::string body;
    bool over_limit = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    size_t bytes = size * count;
    // Checked before appending, so the body never exceeds the cap: with 10 MiB minus 100 bytes
    // held, a 200-byte chunk is refused whole. Returning 0 makes libcurl end with
    // CURLE_WRITE_ERROR, which the caller accepts when over_limit is set.
    if (sink->body.size() + bytes > kAnswerLimitBytes) {
        sink->over_limit = true;
        return 0; // ends the transfer: the rest is never read
    }
    sink->body.append(data, bytes);
    return bytes;
}

// lib must stay declared before curl, whose initialiser calls it. The destructor frees the header
// list and the handle on every return path.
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

HttpResult https_exchange(const AccountConfig& config, bool post, const std::string& url, const Headers& headers,
                          const std::string* body)
{
    auto loaded = load_curl();
    if (!loaded)
        return std::unexpected(loaded.error());
    const CurlLibrary& lib = **loaded;
    CurlHandle handle{lib};
    CURL* curl = handle.curl;
    if (!curl)
        return std::unexpected(std::string("HTTPS istemcisi kurulamadı"));

    for (const auto& [name, value] : headers)
        handle.headers = lib.slist_append(handle.headers, (name + ": " + value).c_str());
    if (body) // the whole body goes at once, without waiting for "100 Continue"
        handle.headers = lib.slist_append(handle.headers, "Expect:");

    Sink sink;
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib.easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    // Keeps libcurl from using signals for its timeouts, which a program with several threads
    // needs.
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, config.time_limit_ms);
    lib.easy_setopt(curl, CURLOPT_HTTPHEADER, handle.headers);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (!config.ca_file.empty())
        lib.easy_setopt(curl, CURLOPT_CAINFO, config.ca_file.c_str());
    if (post) {
        lib.easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so *body must live until easy_perform returns, which
        // the caller's string does. The explicit size keeps the body from being cut at a NUL byte.
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, body ? body->c_str() : "");
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
    } else {
        lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = lib.easy_perform(curl);
    long status = 0;
    // status stays 0 when no answer arrived.
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink.over_limit))
        return std::unexpected(std::string(lib.easy_strerror(code)));
    // An answer that only points elsewhere is no answer: redirects are not
    // followed.
    if (status >= 300 && status < 400)
        return std::unexpected(vx::fill("yönlendirme izlenmedi ({})", {std::to_string(status)}));
    HttpAnswer answer;
    answer.status = status;
    answer.over_limit = sink.over_limit;
    // A body cut at the cap is dropped, leaving only status and over_limit, which answer_json
    // rejects.
    if (!sink.over_limit)
        answer.body = std::move(sink.body);
    return answer;
}

} // namespace vx
