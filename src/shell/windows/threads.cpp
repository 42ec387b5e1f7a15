#include "shell/threads.h"

#include <windows.h>

#include <process.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/windows/win_text.h"

namespace vx {

namespace {

unsigned __stdcall run_body(void* data)
{
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(data));
    (*body)();
    return 0;
}

// Starts `body` with its own copy, its stack reserved at `stack_bytes`
// (what the stack may grow to, as on Linux); the thread's handle, or the
// system's error text when it can't.
std::expected<HANDLE, std::string> start_thread(std::function<void()> body, std::size_t stack_bytes)
{
    auto* owned = new std::function<void()>(std::move(body));
    // The C runtime's own start, so the body may use all of it.
    auto handle = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_body, owned,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) {
        const DWORD error = GetLastError();
        delete owned;
        return std::unexpected(system_error_text(error));
    }
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

void start_program_thread(const char* what, std::function<void()> body, std::size_t stack_bytes)
{
    auto started = start_thread(std::move(body), stack_bytes);
    if (!started) {
        std::fprintf(stderr, "%s: cannot start a thread: %s\n", what, started.error().c_str());
        std::exit(1);
    }
    CloseHandle(*started); // detached: it runs on without its handle
}

std::expected<void, std::string> run_on_thread_and_wait(std::function<void()> body, std::size_t stack_bytes)
{
    auto started = start_thread(std::move(body), stack_bytes);
    if (!started)
        return std::unexpected(started.error());
    WaitForSingleObject(*started, INFINITE);
    CloseHandle(*started);
    return {};
}

} // namespace vx
