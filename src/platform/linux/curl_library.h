#pragma once
// libcurl, opened when the first HTTPS request is made. Linked into the
// program it would load its TLS and HTTP stack (fifteen libraries) at every
// start, although the account service and the updater ask for it rarely.
// The table holds the few entry points the clients call.

#include <expected>
#include <string>

#include <curl/curl.h>

namespace vx {

struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

// The file name the library is opened by: the soname of Debian's libcurl4.
inline constexpr const char* kCurlLibraryFile = "libcurl.so.4";

// Opens the library and runs its global set-up, once per process and from
// any thread; later calls give the same table, or the same error: the text
// says that the HTTPS client could not be loaded, and why.
std::expected<const CurlLibrary*, std::string> load_curl();

// The loader itself, for tests: opens `file` and resolves the table, without
// the global set-up and without keeping anything.
std::expected<CurlLibrary, std::string> open_curl_library(const char* file);

} // namespace vx
