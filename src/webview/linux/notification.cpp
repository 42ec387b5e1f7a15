/*
 * Shows desktop notifications through libnotify, which is initialised with the product name when a
 * notifier is made. Each show posts a task to the main loop that builds, shows and releases one
 * notification.
 */
#include "webview/notification.h"

#include <string>

#include <glib.h>
#include <libnotify/notify.h>

#include "webview/config.h"
#include "webview/main_thread.h"

namespace vx {

namespace {

class DesktopNotifier final : public Notifier {
public:
    DesktopNotifier() { notify_init(std::string(kProductName).c_str()); }

    void show(const std::string& title, const std::string& body) override
    {
        // Title and body are captured by copy because the task runs later, after the caller's
        // strings may be gone.
        post_to_main([title, body] {
            NotifyNotification* note = notify_notification_new(title.c_str(), body.c_str(), nullptr);
            GError* error = nullptr;
            if (!notify_notification_show(note, &error))
                g_clear_error(&error); // no notification service: dropped
            g_object_unref(note);
        });
    }
};

} // namespace

std::unique_ptr<Notifier> make_desktop_notifier()
{
    return std::make_unique<DesktopNotifier>();
}

} // namespace vx
