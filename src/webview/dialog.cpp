/*
 * Turns the page's title and filter arguments for the file chooser into OpenFileOptions, dropping
 * any part of the wrong JSON type instead of failing the call.
 */
#include "webview/dialog.h"

namespace vx {

OpenFileOptions open_file_options(const Json& title, const Json& filters)
{
    OpenFileOptions options;
    if (title.is_string())
        options.title = title.get<std::string>();
    if (!filters.is_array())
        return options;
    for (const Json& entry : filters) {
        if (!entry.is_object() || !entry.contains("extensions") || !entry["extensions"].is_array())
            continue;
        FileFilter filter;
        if (entry.contains("name") && entry["name"].is_string())
            filter.name = entry["name"].get<std::string>();
        for (const Json& ext : entry["extensions"]) {
            if (ext.is_string())
                filter.extensions.push_back(ext.get<std::string>());
        }
        // A filter is kept even when none of its extensions was text, with an empty list.
        options.filters.push_back(std::move(filter));
    }
    return options;
}

} // namespace vx
