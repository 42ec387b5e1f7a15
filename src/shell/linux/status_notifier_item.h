#pragma once
// The tray's icon on the bus: an org.kde.StatusNotifierItem object at
// /StatusNotifierItem with the program's title, tooltip and pixels, whose
// menu is the dbusmenu at /MenuBar. A host calls Activate for a left
// click; the item answers, then calls the handler. Main context only.

#include <gio/gio.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "shell/tray.h"

namespace vx {

// The pixels as the tray protocol wants them: A, R, G, B per pixel (32-bit
// ARGB in network byte order, not premultiplied). Empty when the image is
// empty or its byte count doesn't match its size; the tray then shows no
// image.
std::vector<std::uint8_t> rgba_to_sni_argb(const IconPixels& icon);

class StatusNotifierItem {
public:
    StatusNotifierItem(std::string title, const IconPixels& icon, std::function<void()> on_activate);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Exports the item on `connection`, which must outlive the export.
    std::expected<void, std::string> export_on(GDBusConnection* connection);
    void unexport();

private:
    static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                          GDBusMethodInvocation* invocation, gpointer data);
    static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                 GError** error, gpointer data);
    GVariant* icon_pixmaps() const;

    std::string title_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint8_t> argb_;
    std::function<void()> on_activate_;
    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
};

} // namespace vx
