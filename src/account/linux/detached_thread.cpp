/*
 * Starts a detached pthread with the requested stack size, passing the body through a heap copy
 * that the new thread takes over and deletes.
 */
#include "account/detached_thread.h"

#include <memory>

#include <pthread.h>

namespace vx {

namespace {

void* run_body(void* arg)
{
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
    (*body)();
    return nullptr;
}

} // namespace

bool start_detached_thread(std::size_t stack_bytes, std::function<void()> body)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, run_body, owned.get());
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return false;
    // Released only after pthread_create succeeded; on failure, owned still deletes the body,
    // which never runs.
    owned.release(); // the thread owns it now
    return true;
}

} // namespace vx
