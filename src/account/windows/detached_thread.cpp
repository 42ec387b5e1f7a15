/*
 * Runs a function on a new Windows thread with a reserved stack size. The thread receives
 * ownership of a heap copy of the function and frees it after the function returns.
 */
#include "account/detached_thread.h"

#include <windows.h>

#include <memory>

namespace vx {

namespace {

DWORD WINAPI run_body(void* arg)
{
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
    (*body)();
    return 0;
}

} // namespace

bool start_detached_thread(std::size_t stack_bytes, std::function<void()> body)
{
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    HANDLE thread
        = CreateThread(nullptr, stack_bytes, run_body, owned.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread)
        return false;
    // If CreateThread fails, owned still holds the copy and frees it on return; closing the handle
    // does not stop the thread.
    owned.release(); // the thread owns it now
    CloseHandle(thread);
    return true;
}

} // namespace vx
