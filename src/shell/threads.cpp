/*
 * Starts detached POSIX threads with a chosen stack size. The body is moved to the heap and handed
 * to pthread_create, and run_body takes ownership of it, runs it, and frees it when it returns.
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
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(data));
    (*body)();
    return nullptr;
}

void start_program_thread(const char* what, std::function<void()> body, std::size_t stack_bytes)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    auto* owned = new std::function<void()>(std::move(body));
    pthread_t thread;
    int error = pthread_create(&thread, &attr, run_body, owned);
    pthread_attr_destroy(&attr);
    if (error != 0) {
        // pthread_create failed, so run_body never runs and never takes ownership. The body is
        // freed here before the program exits.
        delete owned;
        std::fprintf(stderr, "%s: cannot start a thread: %s\n", what, std::strerror(error));
        std::exit(1);
    }
}

} // namespace vx
