/*
 * Hands URIs and folders to the desktop's default application through GIO and turns a failure's
 * GError into message text. open_folder first converts the path to a file URI, so a relative path
 * fails before anything is launched.
 */
#include "webview/opener.h"

#include <gio/gio.h>

namespace vx {

namespace {

// Takes ownership of the error and frees it; a null error gives "unknown error".
std::string take_error(GError* error)
{
    std::string text = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return text;
}

} // namespace

std::expected<void, std::string> open_with_default_handler(std::string_view uri)
{
    GError* error = nullptr;
    std::string text(uri);
    if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error))
        return std::unexpected(take_error(error));
    return {};
}

std::expected<void, std::string> open_folder(const std::filesystem::path& folder)
{
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    if (!uri)
        return std::unexpected("not an absolute path: " + folder.string());
    auto result = open_with_default_handler(uri);
    g_free(uri);
    return result;
}

} // namespace vx
