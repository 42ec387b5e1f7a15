#pragma once
// The application context is built on a thread of its own with an 8 MiB
// stack reservation, while the starting thread waits for it.

#include <expected>
#include <functional>

#include "webview/config.h"

namespace vx {

// The built context, or the exit code: 1 when the thread can't be started
// ("unable to create thread with 8MiB stack" and the system's error on
// standard error), 101 when building it fails (one line on standard error).
std::expected<AppContext, int> build_context_on_big_stack(const std::function<AppContext()>& build);

inline constexpr std::size_t kContextStackReservation = 8 * 1024 * 1024;

} // namespace vx
