/*
 * Publishes the tray icon as a StatusNotifierItem object on D-Bus. The constructor converts the
 * icon into argb_ once. export_on registers on_method and on_property with this object as user
 * data, so it must stay alive until unexport or the destructor runs. Property reads return fixed
 * values, the title, or the converted pixels, and the Menu property points at the path where
 * DbusMenu exports itself. Every method call first gets an empty reply, and only Activate then
 * runs the handler.
 */
#include "shell/linux/status_notifier_item.h"

#include <string_view>

#include "shell/linux/dbus_menu.h"
#include "shell/linux/tray_handler.h"

namespace vx {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemId = "vornelix";

constexpr const char* kIntrospection = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
</node>)xml";

// Parsed once; lives as long as the process.
GDBusInterfaceInfo* item_interface()
{
    // Static initialisation parses the text once. The node is never freed, so the returned
    // interface info, which is not a new reference, stays valid.
    static GDBusNodeInfo* info = [] {
        GDBusNodeInfo* parsed = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        g_assert(parsed != nullptr && "tray: the item's interface description does not parse");
        return parsed;
    }();
    return g_dbus_node_info_lookup_interface(info, kItemInterface);
}

// An empty a(iiay) for pixmap properties that have no image. It is floating, so the caller's
// variant takes it.
GVariant* empty_pixmaps()
{
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

} // namespace

// Example: one pixel R=10, G=20, B=30, A=255 becomes 255, 10, 20, 30. The byte count is worked out
// in 64 bits so width × height × 4 cannot overflow before the comparison. A 2 × 2 image must have
// exactly 16 bytes; any other count gives an empty result.
std::vector<std::uint8_t> rgba_to_sni_argb(const IconPixels& icon)
{
    if (icon.width <= 0 || icon.height <= 0)
        return {};
    const std::uint64_t size = std::uint64_t(icon.width) * std::uint64_t(icon.height) * 4;
    if (icon.rgba.size() != size)
        return {};
    std::vector<std::uint8_t> argb(icon.rgba.size());
    // Each 4-byte group moves alpha to the front and keeps R, G, B in order after it.
    for (std::size_t i = 0; i < argb.size(); i += 4) {
        argb[i] = icon.rgba[i + 3];
        argb[i + 1] = icon.rgba[i];
        argb[i + 2] = icon.rgba[i + 1];
        argb[i + 3] = icon.rgba[i + 2];
    }
    return argb;
}

// width_ and height_ are kept even when argb_ comes back empty; icon_pixmaps then sends no pixmap
// at all.
StatusNotifierItem::StatusNotifierItem(std::string title, const IconPixels& icon, std::function<void()> on_activate)
    : title_(std::move(title))
    , width_(icon.width)
    , height_(icon.height)
    , argb_(rgba_to_sni_argb(icon))
    , on_activate_(std::move(on_activate))
{
}

StatusNotifierItem::~StatusNotifierItem()
{
    unexport();
}

// The static vtable outlives the registration. A result of 0 means failure, with the fallback text
// covering a null error, and connection_ is then left unset.
std::expected<void, std::string> StatusNotifierItem::export_on(GDBusConnection* connection)
{
    static const GDBusInterfaceVTable vtable
        = {&StatusNotifierItem::on_method, &StatusNotifierItem::on_property, nullptr, {}};
    g_autoptr(GError) error = nullptr;
    registration_
        = g_dbus_connection_register_object(connection, kItemPath, item_interface(), &vtable, this, nullptr, &error);
    if (registration_ == 0)
        return std::unexpected(std::string(error != nullptr ? error->message : "unknown error"));
    connection_ = connection;
    return {};
}

// With registration_ at 0 it only clears the fields, so the destructor can call it after a failed
// or an earlier unexport.
void StatusNotifierItem::unexport()
{
    if (registration_ != 0)
        g_dbus_connection_unregister_object(connection_, registration_);
    registration_ = 0;
    connection_ = nullptr;
}

// Answers each declared property by exact name; any other name fails with UnknownProperty.
// Returned values are floating and GDBus takes them.
GVariant* StatusNotifierItem::on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                          const gchar* property, GError** error, gpointer data)
{
    auto* self = static_cast<StatusNotifierItem*>(data);
    const std::string_view p = property;
    if (p == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (p == "Id")
        return g_variant_new_string(kItemId);
    if (p == "Title")
        return g_variant_new_string(self->title_.c_str());
    if (p == "Status")
        return g_variant_new_string("Active");
    if (p == "WindowId")
        return g_variant_new_int32(0);
    // Every icon name is empty, because the picture is sent only as IconPixmap.
    if (p == "IconName" || p == "OverlayIconName" || p == "AttentionIconName" || p == "AttentionMovieName")
        return g_variant_new_string("");
    if (p == "IconPixmap")
        return self->icon_pixmaps();
    if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap")
        return empty_pixmaps();
    // The title fills the third field; the icon name, pixmaps and last text stay empty.
    if (p == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), self->title_.c_str(), "");
    if (p == "ItemIsMenu")
        return g_variant_new_boolean(FALSE); // a left click is ours, not the menu's
    // Must match the path where DbusMenu exports itself on the same connection.
    if (p == "Menu")
        return g_variant_new_object_path(kDbusMenuPath);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
}

// Builds a one-entry a(iiay) of width, height and the ARGB bytes, or an empty array when the
// conversion failed.
GVariant* StatusNotifierItem::icon_pixmaps() const
{
    if (argb_.empty())
        return empty_pixmaps();
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb_.data(), argb_.size(), 1);
    GVariant* pixmap = g_variant_new("(ii@ay)", width_, height_, bytes);
    // g_variant_new_array consumes the floating pixmap.
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &pixmap, 1);
}

// The reply goes out before the handler runs. ContextMenu, SecondaryActivate and Scroll only get
// the empty reply, and the coordinates are ignored.
void StatusNotifierItem::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                   GVariant*, GDBusMethodInvocation* invocation, gpointer data)
{
    auto* self = static_cast<StatusNotifierItem*>(data);
    // nullptr sends an empty reply, which fits every declared method, since none has out
    // arguments.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Hosts call Activate for a left click; the other requests mean nothing here.
    if (std::string_view(method) == "Activate")
        run_tray_handler("left click", [&] { self->on_activate_(); });
}

} // namespace vx
