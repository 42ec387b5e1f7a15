/*
 * Reports the platform string that identifies this Windows x86-64 build.
 */
#include "webview/updater/feed.h"

namespace vx::updater {

std::string_view current_platform()
{
    return "windows-x86_64";
}

} // namespace vx::updater
