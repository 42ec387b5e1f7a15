#pragma once
// The tray's menu on the bus: a com.canonical.dbusmenu object at /MenuBar,
// whose root (id 0) holds the configured items as ids 1, 2, ... in order.
// A "clicked" event calls the handler with the item's own id, after the
// host has its reply. Main context only.

#include <gio/gio.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/tray.h"

namespace vx {

inline constexpr const char* kDbusMenuPath = "/MenuBar";

class DbusMenu {
public:
    DbusMenu(std::vector<TrayItem> items, std::function<void(std::string_view id)> on_click);
    ~DbusMenu();
    DbusMenu(const DbusMenu&) = delete;
    DbusMenu& operator=(const DbusMenu&) = delete;

    // Exports the menu on `connection`, which must outlive the export.
    std::expected<void, std::string> export_on(GDBusConnection* connection);
    void unexport();

    // Gives the item `id` the text `text`; a change that the host must hear
    // of is told with ItemsPropertiesUpdated and LayoutUpdated under a new
    // revision.
    void rename(std::span<const TrayItem> texts);

    std::uint32_t revision() const { return revision_; }

private:
    static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant* params, GDBusMethodInvocation* invocation, gpointer data);
    static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                 GError** error, gpointer data);

    bool is_item(std::int32_t id) const { return id >= 1 && std::size_t(id) <= items_.size(); }
    GVariant* properties(std::int32_t id, const std::vector<std::string>& names) const;
    GVariant* layout(std::int32_t id, std::int32_t depth, const std::vector<std::string>& names) const;
    void clicked(std::int32_t id);

    std::vector<TrayItem> items_;
    std::function<void(std::string_view id)> on_click_;
    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
    std::uint32_t revision_ = 1;
};

} // namespace vx
