#pragma once

#include <cstddef>
#include <functional>

namespace vx {

// Runs `body` on a new detached thread with a stack of `stack_bytes`.
// False when the thread could not be started (`body` never runs then).
bool start_detached_thread(std::size_t stack_bytes, std::function<void()> body);

} // namespace vx
