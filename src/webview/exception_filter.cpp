#include "webview/exception_filter.h"

namespace vx {

std::string command_failure_text(std::string_view name, const std::exception* e) noexcept
{
    try {
        std::string text = "command " + std::string(name) + " failed";
        if (e)
            text += std::string(": ") + e->what();
        return text;
    } catch (...) {
        return {}; // out of memory: an empty text still settles the call
    }
}

} // namespace vx
