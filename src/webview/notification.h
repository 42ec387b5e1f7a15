#pragma once
// The notification plugin: desktop notifications for the native side
// (linux/: libnotify). No page command reaches it.

#include <memory>

#include "platform/notifier.h"

namespace vx {

// Shows each notification from the main loop; a desktop without a
// notification service drops them.
std::unique_ptr<Notifier> make_desktop_notifier();

} // namespace vx
