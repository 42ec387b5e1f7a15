/*
 * Gives the fixed platforms key under which the feed lists Linux packages.
 */
#include "webview/updater/feed.h"

namespace vx::updater {

std::string_view current_platform()
{
    return "linux-x86_64";
}

} // namespace vx::updater
