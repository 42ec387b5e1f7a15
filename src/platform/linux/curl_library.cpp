#include "platform/linux/curl_library.h"

#include <dlfcn.h>

namespace vx {

namespace {

template <typename Fn>
bool resolve(void* handle, const char* name, Fn& slot, std::string& missing)
{
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        if (!missing.empty())
            missing += ", ";
        missing += name;
        return false;
    }
    slot = reinterpret_cast<Fn>(symbol);
    return true;
}

} // namespace

std::expected<CurlLibrary, std::string> open_curl_library(const char* file)
{
    // The library stays loaded for the life of the process: it keeps global
    // state (its TLS back end) that must not be unloaded under a transfer.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        return std::unexpected("the HTTPS client could not be loaded: " + std::string(why ? why : file));
    }
    CurlLibrary lib{};
    std::string missing;
    resolve(handle, "curl_global_init", lib.global_init, missing);
    resolve(handle, "curl_easy_init", lib.easy_init, missing);
    resolve(handle, "curl_easy_setopt", lib.easy_setopt, missing);
    resolve(handle, "curl_easy_perform", lib.easy_perform, missing);
    resolve(handle, "curl_easy_getinfo", lib.easy_getinfo, missing);
    resolve(handle, "curl_easy_cleanup", lib.easy_cleanup, missing);
    resolve(handle, "curl_easy_strerror", lib.easy_strerror, missing);
    resolve(handle, "curl_slist_append", lib.slist_append, missing);
    resolve(handle, "curl_slist_free_all", lib.slist_free_all, missing);
    if (!missing.empty()) {
        dlclose(handle);
        return std::unexpected("the HTTPS client could not be loaded: " + std::string(file) + " lacks " + missing);
    }
    return lib;
}

std::expected<const CurlLibrary*, std::string> load_curl()
{
    // A function-local static: its initialisation is thread-safe, and a
    // failure is kept like a success, so a missing library is reported the
    // same way every time without being searched for again.
    static const std::expected<CurlLibrary, std::string> loaded = []() -> std::expected<CurlLibrary, std::string> {
        auto lib = open_curl_library(kCurlLibraryFile);
        if (!lib)
            return lib;
        if (lib->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return std::unexpected(std::string("the HTTPS client could not be started"));
        return lib;
    }();
    if (!loaded)
        return std::unexpected(loaded.error());
    return &*loaded;
}

} // namespace vx
