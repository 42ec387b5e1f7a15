#pragma once
// The one way onto the main thread, which owns every window and web view.
// Other threads never touch GTK or WebKit: they post work here.

#include <functional>

namespace vx {

using MainTask = std::move_only_function<void()>;

// Queues `task` on the main loop; it runs later even when called from the
// main thread itself, so a caller never runs inside its own signal.
void post_to_main(MainTask task);

// The calling thread runs the main loop (after mark_main_thread).
bool on_main_thread();
void mark_main_thread();

} // namespace vx
