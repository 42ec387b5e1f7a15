/*
 * Serves the program's own scheme in WebKit's default context from an embedded asset table.
 * register_page_scheme installs one handler for the process's life, while serve_page_assets and
 * stop_serving_page_assets switch which owner's table that handler reads. A request that arrives
 * while no table is served, or asks for a path the table lacks, finishes with a not-found error.
 */
#include "webview/linux/page_scheme.h"

#include <optional>

#include <webkit2/webkit2.h>

#include "webview/assets.h"
#include "webview/config.h"
#include "webview/exception_filter.h"

namespace vx {

namespace {

struct Served {
    // Lets a stop from an older owner leave a newer owner's table in place.
    const void* owner = nullptr;
    const AssetTable* table = nullptr;
};

Served served; // main thread only

std::string_view uri_scheme(std::string_view uri)
{
    auto colon = uri.find(':');
    return colon == std::string_view::npos ? std::string_view() : uri.substr(0, colon);
}

void answer(WebKitURISchemeRequest* request)
{
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<ServedAsset> asset;
    // A request with a missing or empty path is served as "/".
    if (served.table)
        asset = serve_asset(*served.table, path && *path ? path : "/");
    if (!asset) {
        g_autoptr(GError) error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path ? path : "");
        webkit_uri_scheme_request_finish_error(request, error);
        return;
    }
    // The asset bytes move into a heap string that the GBytes frees once the stream and WebKit
    // release it, so the data outlives this function.
    auto* bytes = new std::string(std::move(asset->bytes));
    g_autoptr(GBytes) data = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(data);
    std::string type(asset->content_type);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(data)), type.c_str());
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer)
{
    run_filtered("page request", [&] { answer(request); });
}

} // namespace

std::string scheme_prefix()
{
    return std::string(kAppScheme) + "://";
}

bool opens_outside(std::string_view uri)
{
    std::string_view scheme = uri_scheme(uri);
    // Only these four schemes leave the program; every other scheme, the program's own included,
    // stays in the view.
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

void register_page_scheme()
{
    // The function-local static runs this lambda once, so later calls register nothing.
    static const bool registered = [] {
        WebKitWebContext* web = webkit_web_context_get_default();
        std::string scheme(kAppScheme);
        webkit_web_context_register_uri_scheme(web, scheme.c_str(), on_scheme_request, nullptr, nullptr);
        // Every page comes from the embedded table: nothing worth caching.
        webkit_web_context_set_cache_model(web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
        // Marks the scheme's pages as secure contexts and lets them take part in CORS requests.
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
        return true;
    }();
    (void)registered; // the registration is the point; the flag only makes it once
}

void serve_page_assets(const void* owner, const AssetTable* table)
{
    served = {owner, table};
}

void stop_serving_page_assets(const void* owner)
{
    // Clears only when owner matches, so a newer owner's table is left alone.
    if (served.owner == owner)
        served = {};
}

} // namespace vx
