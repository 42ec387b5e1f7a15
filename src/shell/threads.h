#pragma once
// The shell's own threads, with the stack sizes it asks for (linux/:
// POSIX threads; windows/: the C runtime's threads, the stack reserved).

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace vx {

// Starts `body` on a detached thread with the given stack size. The
// program cannot run without its threads: a thread that cannot be started
// ends the program with a message.
void start_program_thread(const char* what, std::function<void()> body, std::size_t stack_bytes = 2u << 20);

// Runs `body` on a thread with the given stack size and waits for it to
// end; the error is the system's text when the thread could not start.
std::expected<void, std::string> run_on_thread_and_wait(std::function<void()> body, std::size_t stack_bytes);

} // namespace vx
