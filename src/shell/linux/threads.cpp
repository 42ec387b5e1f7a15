/*
 * Starts threads through pthreads with a requested stack size. start_thread puts the body on the
 * heap and hands it to run_body on the new thread, freeing it itself only when creation fails.
 * start_program_thread detaches the thread and ends the process on failure, while
 * run_on_thread_and_wait joins and reports the error text.
 */
#include "shell/threads.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vx {

static void* run_body(void* data)
{
    // Takes ownership of the heap copy, so it is deleted once the body returns.
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(data));
    (*body)();
    return nullptr;
}

// Starts `body` with its own copy; the system's error code when it can't.
static int start_thread(std::function<void()> body, std::size_t stack_bytes, bool detached, pthread_t& thread)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack_bytes);
    if (detached)
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // On the heap because a detached thread can outlive this frame; run_body owns it only when
    // pthread_create succeeds.
    auto* owned = new std::function<void()>(std::move(body));
    int error = pthread_create(&thread, &attr, run_body, owned);
    pthread_attr_destroy(&attr);
    if (error != 0)
        delete owned;
    return error;
}

void start_program_thread(const char* what, std::function<void()> body, std::size_t stack_bytes)
{
    pthread_t thread;
    if (int error = start_thread(std::move(body), stack_bytes, true, thread); error != 0) {
        std::fprintf(stderr, "%s: cannot start a thread: %s\n", what, std::strerror(error));
        std::exit(1);
    }
}

std::expected<void, std::string> run_on_thread_and_wait(std::function<void()> body, std::size_t stack_bytes)
{
    pthread_t thread;
    if (int error = start_thread(std::move(body), stack_bytes, false, thread); error != 0)
        return std::unexpected(std::string(std::strerror(error)));
    pthread_join(thread, nullptr);
    return {};
}

} // namespace vx
