/*
 * Runs a context-building function on a new thread with a kContextStackReservation stack and
 * blocks the caller until that thread ends. The result comes back as the built context or an exit
 * code. The job record lives on the caller's stack, and the worker writes the context into it. An
 * exception leaves the record empty, which the caller treats as failure.
 */
#include "webview/windows/context_thread.h"

#include <windows.h>

#include <cstdio>
#include <optional>

#include "platform/windows/win_text.h"

namespace vx {

namespace {

struct ContextJob {
    const std::function<AppContext()>* build;
    std::optional<AppContext> context;
};

DWORD WINAPI generated_context_thread(void* data)
{
    auto* job = static_cast<ContextJob*>(data);
    try {
        job->context = (*job->build)();
    } catch (...) {
        job->context.reset();
    }
    return 0;
}

} // namespace

std::expected<AppContext, int> build_context_on_big_stack(const std::function<AppContext()>& build)
{
    ContextJob job{&build, std::nullopt};
    HANDLE thread = CreateThread(nullptr, kContextStackReservation, generated_context_thread, &job,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n",
                     system_error_text(GetLastError()).c_str());
        return std::unexpected(1);
    }
    // The job sits on this stack, so the wait must finish before the job is read or goes out of
    // scope.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    if (!job.context) {
        std::fputs("failed to create the generated application context\n", stderr);
        return std::unexpected(101);
    }
    return std::move(*job.context);
}

} // namespace vx
