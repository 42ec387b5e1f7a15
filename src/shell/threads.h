#pragma once

#include <cstddef>
#include <functional>

namespace vx {

// Starts `body` on a detached thread with the given stack size. The
// program cannot run without its threads: a thread that cannot be started
// ends the program with a message.
void start_program_thread(const char* what, std::function<void()> body, std::size_t stack_bytes = 2u << 20);

} // namespace vx
