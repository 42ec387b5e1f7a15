#pragma once
// The one filter at the web view's C boundary: GLib calls our callbacks and
// the pool runs our tasks from C frames, where an escaping exception ends
// the program. Every command, main-loop task and window callback runs
// through here.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "webview/app.h"

namespace vx {

// The text a thrown exception leaves for the page's call.
std::string command_failure_text(std::string_view name, const std::exception* e) noexcept;

// Runs one command; a throw becomes the call's error text. The body gives
// a CommandResult, or an optional one when it may answer later.
template <class F, class Result = std::invoke_result_t<F>>
Result call_filtered(std::string_view name, F&& body) noexcept
{
    try {
        return std::forward<F>(body)();
    } catch (const std::exception& e) {
        return std::unexpected(command_failure_text(name, &e));
    } catch (...) {
        return std::unexpected(command_failure_text(name, nullptr));
    }
}

// Runs a callback that answers nobody; a throw is logged and dropped.
template <class F>
void run_filtered(const char* what, F&& body) noexcept
{
    try {
        std::forward<F>(body)();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "web view: the %s failed: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "web view: the %s failed\n", what);
    }
}

} // namespace vx
