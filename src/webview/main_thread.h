#pragma once
// The one way onto the main thread, which owns every window and web view.
// Other threads never touch GTK or WebKit: they post work here.

#include <functional>
#include <future>
#include <optional>
#include <type_traits>

namespace vx {

using MainTask = std::move_only_function<void()>;

// Queues `task` on the main loop; it runs later even when called from the
// main thread itself, so a caller never runs inside its own signal.
void post_to_main(MainTask task);

// The calling thread runs the main loop (after mark_main_thread).
bool on_main_thread();
void mark_main_thread();

// Runs `fn` on the main thread and waits for its result. On the main
// thread it runs at once. Never call it while holding a lock that the
// main thread may take.
template <class Fn>
auto ask_main(Fn fn) -> std::invoke_result_t<Fn&>
{
    using T = std::invoke_result_t<Fn&>;
    if (on_main_thread())
        return fn();
    std::promise<T> promise;
    auto future = promise.get_future();
    post_to_main([&promise, &fn] {
        if constexpr (std::is_void_v<T>) {
            fn();
            promise.set_value();
        } else {
            promise.set_value(fn());
        }
    });
    return future.get();
}

} // namespace vx
