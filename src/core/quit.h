#pragma once
// The tray menu's quit item.

#include <functional>

namespace vx {

struct Core;

enum class QuitOutcome {
    refused, // strict mode during a focus phase: a notification, nothing else
    quit,    // the caller ends the event loop with exit code 0
};

// Stops the session, marks a clean exit in the session marker and removes
// an applied hosts block through `remove_hosts_block` (which waits for a
// running hosts worker and clears the applied list only on success).
QuitOutcome quit_from_tray(Core& core, const std::function<void(Core&)>& remove_hosts_block);

} // namespace vx
