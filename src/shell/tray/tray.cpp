/*
 * Exports the tray as a StatusNotifierItem and a dbusmenu over a private D-Bus connection.
 * Tray::create checks the config, converts the icon, picks a bus name and hands opening the bus to
 * a worker thread. on_bus_opened then calls start_on on the main context, which exports both
 * objects, asks for the name and watches for the tray host. Registration with the host happens in
 * try_register_with_host once the name is owned and the host is present, whichever of those comes
 * last. Hosts then read properties and call methods through the two vtables, which read config
 * from Impl. set_item_texts changes labels and signals the change.
 */
#include "shell/tray/tray.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <set>

#include "util/lang.h"

namespace vx {
namespace {

// Object paths the item and the menu are exported at. The Menu property returns kMenuPath so a
// host finds the menu.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
// These must match interface names in kIntrospection, since start_on looks the interfaces up there
// by name.
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
// The host-side watcher's bus name and path. try_register_with_host also uses the name as the
// interface name.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// Returned as the item's Id property.
constexpr const char* kItemId = "vornelix";

// The interface description both objects are registered with. The handlers below read params with
// fixed formats that follow these argument types.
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
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg name="parentId" type="i" direction="in"/>
   <arg name="recursionDepth" type="i" direction="in"/>
   <arg name="propertyNames" type="as" direction="in"/>
   <arg name="revision" type="u" direction="out"/>
   <arg name="layout" type="(ia{sv}av)" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg name="ids" type="ai" direction="in"/>
   <arg name="propertyNames" type="as" direction="in"/>
   <arg name="properties" type="a(ia{sv})" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg name="id" type="i" direction="in"/>
   <arg name="name" type="s" direction="in"/>
   <arg name="value" type="v" direction="out"/>
  </method>
  <method name="Event">
   <arg name="id" type="i" direction="in"/>
   <arg name="eventId" type="s" direction="in"/>
   <arg name="data" type="v" direction="in"/>
   <arg name="timestamp" type="u" direction="in"/>
  </method>
  <method name="EventGroup">
   <arg name="events" type="a(isvu)" direction="in"/>
   <arg name="idErrors" type="ai" direction="out"/>
  </method>
  <method name="AboutToShow">
   <arg name="id" type="i" direction="in"/>
   <arg name="needUpdate" type="b" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
   <arg name="ids" type="ai" direction="in"/>
   <arg name="updatesNeeded" type="ai" direction="out"/>
   <arg name="idErrors" type="ai" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
   <arg name="updatedProps" type="a(ia{sv})"/>
   <arg name="removedProps" type="a(ia(s))"/>
  </signal>
  <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
  <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
 </interface>
</node>)xml";

// Parsed once; lives as long as the process.
GDBusNodeInfo* introspection()
{
    // The function-local static is initialised once, on the first call, and the parsed description
    // is never freed.
    static GDBusNodeInfo* info = [] {
        GDBusNodeInfo* parsed = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        // The string literal is always true, so it only adds its text to the assertion message
        // when parsing fails.
        g_assert(parsed != nullptr && "tray: the interface description does not parse");
        return parsed;
    }();
    return info;
}

// Tells a cancellation, which comes from the cancellable that ~Impl cancels, apart from a real
// failure.
bool is_cancelled(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// No exception may unwind through GLib's C frames.
template <class F>
void run_handler(const char* what, F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        // The failure is only printed. The D-Bus reply has already gone out by the time any
        // handler runs.
        std::fprintf(stderr, "tray: the %s handler failed: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "tray: the %s handler failed\n", what);
    }
}

// dbusmenu reads "_" as the mark of a keyboard accelerator; our items have
// none, so a literal underscore is doubled.
std::string menu_label(std::string_view text)
{
    // Each character is copied, and an underscore is copied twice. For example, "A_B" becomes
    // "A__B".
    std::string label;
    for (char c : text) {
        label += c;
        if (c == '_')
            label += '_';
    }
    return label;
}

bool wanted(const std::vector<std::string>& names, std::string_view name)
{
    // An empty list of property names from a host asks for every property, so every name counts as
    // wanted.
    if (names.empty())
        return true;
    for (const auto& n : names)
        if (n == name)
            return true;
    return false;
}

// "&s" borrows each string from the variant, so it is copied into out before the iterator moves
// on.
std::vector<std::string> string_list(GVariant* as)
{
    std::vector<std::string> out;
    GVariantIter iter;
    const char* s = nullptr;
    g_variant_iter_init(&iter, as);
    while (g_variant_iter_next(&iter, "&s", &s))
        out.emplace_back(s);
    return out;
}

// Collects the int32 values of an "ai" variant in order.
std::vector<std::int32_t> int_list(GVariant* ai)
{
    std::vector<std::int32_t> out;
    GVariantIter iter;
    std::int32_t v = 0;
    g_variant_iter_init(&iter, ai);
    while (g_variant_iter_next(&iter, "i", &v))
        out.push_back(v);
    return out;
}

// A floating, empty a(iiay). Pixmap properties that carry no image return this.
GVariant* empty_pixmaps()
{
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Each tray made in this process takes the next number as its bus name suffix. The counter is
// atomic, so concurrent creates never share a number.
std::atomic<unsigned> next_item_number{1};

// On a worker thread: the bus at the task's address (the user's session bus
// when it is empty), as a private connection of the tray's own.
void open_bus(GTask* task, gpointer, gpointer task_data, GCancellable* cancellable)
{
    // task_data is the string set in Tray::create. The task frees it, so it lives at least as long
    // as this call.
    const auto& wanted = *static_cast<const std::string*>(task_data);
    GError* error = nullptr;
    g_autofree gchar* session_address = nullptr;
    const char* address = wanted.c_str();
    if (wanted.empty()) {
        // On failure session_address stays null and error is set, so the connection step below is
        // skipped.
        session_address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable, &error);
        address = session_address;
    }
    GDBusConnection* connection = nullptr;
    // These flags make GDBus authenticate and then register on the bus, so the private connection
    // gets a unique name and can own names.
    if (address != nullptr)
        connection = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                 | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, &error);
    // The error, or null when no address was found, reaches on_bus_opened through the task.
    if (connection == nullptr) {
        g_task_return_error(task, error);
        return;
    }
    // g_object_unref is the destroy notify, so the task frees the connection itself if
    // on_bus_opened never takes it, as after a cancellation.
    g_task_return_pointer(task, connection, g_object_unref);
}

} // namespace

// Reorders each RGBA pixel into A, R, G, B byte order for the IconPixmap property. It returns
// empty for a non-positive size or a buffer that is not exactly width*height*4 bytes, and
// icon_pixmaps then sends no image. Example: bytes 10, 20, 30, 255 become 255, 10, 20, 30.
std::vector<std::uint8_t> rgba_to_sni_argb(const IconPixels& icon)
{
    if (icon.width <= 0 || icon.height <= 0)
        return {};
    // Computed in 64 bits so large sizes do not overflow. A 16×16 icon needs 16*16*4 = 1024 bytes.
    const std::uint64_t size = std::uint64_t(icon.width) * std::uint64_t(icon.height) * 4;
    if (icon.rgba.size() != size)
        return {};
    std::vector<std::uint8_t> argb(icon.rgba.size());
    for (std::size_t i = 0; i < argb.size(); i += 4) {
        argb[i] = icon.rgba[i + 3];
        argb[i + 1] = icon.rgba[i];
        argb[i + 2] = icon.rgba[i + 1];
        argb[i + 3] = icon.rgba[i + 2];
    }
    return argb;
}

// The ids come from the shared constants, so they match the handlers' comparisons. The texts
// follow localize's current choice.
std::vector<TrayItem> tray_menu_items()
{
    return {
        {std::string(kTrayShowId), std::string(localize("Aç", "Open"))},
        {std::string(kTrayQuitId), std::string(localize("Çık", "Quit"))},
    };
}

// Holds all tray state. Its address is the user data of every GDBus callback and of the
// bus-opening task, so it must stay at one address while any of them can still fire.
struct Tray::Impl {
    TrayConfig config;
    std::vector<std::uint8_t> argb;
    std::string name;
    GDBusConnection* connection = nullptr;
    GCancellable* cancellable = nullptr;
    guint item_registration = 0;
    guint menu_registration = 0;
    guint own_id = 0;
    guint watch_id = 0;
    bool connecting = true;    // the worker is still opening the bus
    bool name_settled = false; // the bus answered our name request
    // Registration needs both name_owned and host_present. The name and watch callbacks keep the
    // two up to date.
    bool name_owned = false;
    bool host_present = false;
    // Becomes true only on a successful register reply while a host is present. It is cleared when
    // the name is lost or the host vanishes.
    bool registered = false;
    // The menu layout revision. Each label change bumps it, and it goes out in GetLayout replies
    // and in LayoutUpdated.
    std::uint32_t revision = 1;

    // Teardown is ordered. First the name and watch callbacks are stopped so none reach this Impl,
    // then the objects are unexported, then pending calls and the bus-opening task are cancelled,
    // and the connection is closed last.
    ~Impl()
    {
        if (watch_id != 0)
            g_bus_unwatch_name(watch_id);
        if (own_id != 0)
            g_bus_unown_name(own_id);
        if (connection != nullptr) {
            if (item_registration != 0)
                g_dbus_connection_unregister_object(connection, item_registration);
            if (menu_registration != 0)
                g_dbus_connection_unregister_object(connection, menu_registration);
        }
        if (cancellable != nullptr) {
            // After this, on_bus_opened and on_registered return without touching this Impl.
            g_cancellable_cancel(cancellable);
            g_object_unref(cancellable);
        }
        if (connection != nullptr) {
            g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
            g_object_unref(connection);
        }
    }

    // Menu item n (1-based) is config.items[n - 1]; 0 is the menu itself.
    bool is_item(std::int32_t id) const { return id >= 1 && std::size_t(id) <= config.items.size(); }

    // Builds the a{sv} for menu entry id, limited to names, or all properties when names is empty.
    // Entry 0, the root, only says its children show as a submenu. Callers make sure id is 0 or
    // passes is_item.
    GVariant* properties(std::int32_t id, const std::vector<std::string>& names) const
    {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
        if (id == 0) {
            if (wanted(names, "children-display"))
                g_variant_builder_add(&b, "{sv}", "children-display", g_variant_new_string("submenu"));
        } else {
            // Entries are numbered from 1, so entry 2 is config.items[1].
            const TrayItem& item = config.items[std::size_t(id) - 1];
            if (wanted(names, "label"))
                g_variant_builder_add(&b, "{sv}", "label", g_variant_new_string(menu_label(item.text).c_str()));
            if (wanted(names, "enabled"))
                g_variant_builder_add(&b, "{sv}", "enabled", g_variant_new_boolean(TRUE));
            if (wanted(names, "visible"))
                g_variant_builder_add(&b, "{sv}", "visible", g_variant_new_boolean(TRUE));
        }
        return g_variant_builder_end(&b);
    }

    // Builds the (ia{sv}av) node for id. Only the root has children, and a depth of 0 leaves them
    // out, while any negative depth includes them. For example, GetLayout(0, 1, []) gives the root
    // with two item nodes, each without children.
    GVariant* layout(std::int32_t id, std::int32_t depth, const std::vector<std::string>& names) const
    {
        GVariantBuilder children;
        g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
        if (id == 0 && depth != 0) {
            for (std::size_t i = 1; i <= config.items.size(); ++i)
                g_variant_builder_add(&children, "v", layout(std::int32_t(i), depth - 1, names));
        }
        return g_variant_new("(i@a{sv}@av)", id, properties(id, names), g_variant_builder_end(&children));
    }

    // Either the name callback or the host callback may come last, so both call this. It does
    // nothing until both conditions hold.
    void try_register_with_host()
    {
        if (!name_owned || !host_present)
            return;
        // The reply goes to on_registered. Passing the cancellable lets ~Impl abort the call
        // before this Impl is freed.
        g_dbus_connection_call(connection, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                               g_variant_new("(s)", name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
                               &Impl::on_registered, this);
    }

    static void on_registered(GObject* source, GAsyncResult* result, gpointer data)
    {
        g_autoptr(GError) error = nullptr;
        g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply == nullptr && is_cancelled(error))
            return; // the tray is gone
        auto* self = static_cast<Impl*>(data);
        if (reply == nullptr) {
            std::fprintf(stderr, "tray: the tray host refused the icon: %s\n", error->message);
            return;
        }
        // The host may have vanished while the call was in flight. In that case registered stays
        // false.
        self->registered = self->host_present;
    }

    // Runs on the main context once the worker has opened the bus, or failed to.
    static void on_bus_opened(GObject*, GAsyncResult* result, gpointer data)
    {
        GTask* task = G_TASK(result);
        // A cancelled task means the tray is gone: `data` must not be touched.
        if (g_cancellable_is_cancelled(g_task_get_cancellable(task)))
            return;
        g_autoptr(GError) error = nullptr;
        auto* connection = static_cast<GDBusConnection*>(g_task_propagate_pointer(task, &error));
        auto* self = static_cast<Impl*>(data);
        // connecting is cleared whether or not a bus came, so state() stops reporting connecting.
        self->connecting = false;
        if (connection == nullptr) {
            // Without a session bus no tray host can reach us: the program
            // runs on without an icon rather than ending over it.
            std::fprintf(stderr, "tray: no session bus, so no tray icon in this run: %s\n",
                         error != nullptr ? error->message : "no address");
            return;
        }
        // Ownership of the connection passes to this Impl here.
        self->start_on(connection);
    }

    // Takes ownership of bus and exports the item and menu objects with this Impl as user data. If
    // either export fails, the connection is closed and dropped, and the tray runs on without a
    // bus.
    void start_on(GDBusConnection* bus)
    {
        // The vtables send property reads and method calls to the static handlers below. Property
        // writes are not handled, as every property is read-only.
        static const GDBusInterfaceVTable item_vtable = {&Impl::item_method, &Impl::item_property, nullptr, {}};
        static const GDBusInterfaceVTable menu_vtable = {&Impl::menu_method, &Impl::menu_property, nullptr, {}};
        g_autoptr(GError) error = nullptr;
        connection = bus;
        item_registration = g_dbus_connection_register_object(
            connection, kItemPath, g_dbus_node_info_lookup_interface(introspection(), kItemInterface), &item_vtable,
            this, nullptr, &error);
        // The menu is exported only when the item was, so a zero menu_registration covers both
        // failures.
        if (item_registration != 0)
            menu_registration = g_dbus_connection_register_object(
                connection, kMenuPath, g_dbus_node_info_lookup_interface(introspection(), kMenuInterface), &menu_vtable,
                this, nullptr, &error);
        if (menu_registration == 0) {
            std::fprintf(stderr, "tray: can't export the tray objects, so no tray icon in this run: %s\n",
                         error != nullptr ? error->message : "unknown error");
            if (item_registration != 0)
                g_dbus_connection_unregister_object(connection, item_registration);
            item_registration = 0;
            g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
            g_object_unref(connection);
            connection = nullptr;
            return;
        }
        // With DO_NOT_QUEUE, a name already taken makes on_name_lost run rather than waiting in
        // line for it.
        own_id = g_bus_own_name_on_connection(connection, name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                              &Impl::on_name_acquired, &Impl::on_name_lost, this, nullptr);
        // on_host_appeared runs once the watcher is seen on the bus, and again each time it comes
        // back.
        watch_id = g_bus_watch_name_on_connection(connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                  &Impl::on_host_appeared, &Impl::on_host_vanished, this, nullptr);
    }

    static void on_name_acquired(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        self->name_settled = true;
        self->name_owned = true;
        // If the host is already present, the icon is registered now.
        self->try_register_with_host();
    }

    // This also runs when the name could not be had at all. The icon then stays unregistered.
    static void on_name_lost(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        self->name_settled = true;
        self->name_owned = false;
        self->registered = false;
    }

    // A tray host that starts (or restarts) after us learns of the icon here.
    static void on_host_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        self->host_present = true;
        self->try_register_with_host();
    }

    static void on_host_vanished(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        self->host_present = false;
        // When the host returns, on_host_appeared registers the icon again.
        self->registered = false;
    }

    // Answers each StatusNotifierItem property read. Icon names, the overlay image and the
    // attention image come back empty rather than as errors. The title and the tooltip text both
    // come from config.tooltip.
    static GVariant* item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                   GError** error, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        const std::string_view p = property;
        if (p == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (p == "Id")
            return g_variant_new_string(kItemId);
        if (p == "Title")
            return g_variant_new_string(self->config.tooltip.c_str());
        if (p == "Status")
            return g_variant_new_string("Active");
        if (p == "WindowId")
            return g_variant_new_int32(0);
        if (p == "IconName" || p == "OverlayIconName" || p == "AttentionIconName" || p == "AttentionMovieName")
            return g_variant_new_string("");
        if (p == "IconPixmap")
            return self->icon_pixmaps();
        if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap")
            return empty_pixmaps();
        // The tooltip is an icon name, pixmaps, a title and a body. Only the title is filled.
        if (p == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), self->config.tooltip.c_str(), "");
        if (p == "ItemIsMenu")
            return g_variant_new_boolean(FALSE); // a left click is ours, not the menu's
        if (p == "Menu")
            return g_variant_new_object_path(kMenuPath);
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
        return nullptr;
    }

    // Wraps argb as one pixmap at the config's size. An empty argb, meaning a rejected icon, gives
    // an empty list.
    GVariant* icon_pixmaps() const
    {
        if (argb.empty())
            return empty_pixmaps();
        // The bytes are copied into the new variant, so argb need not outlive it.
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        GVariant* pixmap = g_variant_new("(ii@ay)", config.icon.width, config.icon.height, bytes);
        return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &pixmap, 1);
    }

    static void item_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                            GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        // Every item method gets an empty reply first, so the host is answered before any handler
        // runs.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Hosts call Activate for a left click; the other requests mean nothing here.
        if (std::string_view(method) == "Activate")
            run_handler("left click", [&] { self->config.on_left_click(); });
    }

    static GVariant* menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                   GError** error, gpointer)
    {
        const std::string_view p = property;
        // The dbusmenu protocol version this menu reports to hosts.
        if (p == "Version")
            return g_variant_new_uint32(3);
        if (p == "TextDirection")
            return g_variant_new_string("ltr");
        if (p == "Status")
            return g_variant_new_string("normal");
        if (p == "IconThemePath")
            return g_variant_new_strv(nullptr, 0);
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
        return nullptr;
    }

    // Serves the dbusmenu methods over a flat menu made of root 0 and items 1..n. Unknown ids get
    // an InvalidArgs error in the single-id calls, are listed in idErrors by EventGroup and
    // AboutToShowGroup, and are skipped by GetGroupProperties. Unknown methods get UnknownMethod.
    static void menu_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method_name,
                            GVariant* params, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        const std::string_view method = method_name;
        // Sends the error reply for an id outside 0..n. Every caller returns right after it.
        const auto unknown_id = [&](std::int32_t id) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "no menu item %d", id);
        };

        if (method == "GetLayout") {
            std::int32_t parent = 0;
            std::int32_t depth = 0;
            g_autoptr(GVariant) names = nullptr;
            g_variant_get(params, "(ii@as)", &parent, &depth, &names);
            if (parent != 0 && !self->is_item(parent))
                return unknown_id(parent);
            g_dbus_method_invocation_return_value(
                invocation,
                g_variant_new("(u@(ia{sv}av))", self->revision, self->layout(parent, depth, string_list(names))));
            return;
        }
        if (method == "GetGroupProperties") {
            g_autoptr(GVariant) ids = nullptr;
            g_autoptr(GVariant) names = nullptr;
            g_variant_get(params, "(@ai@as)", &ids, &names);
            const auto filter = string_list(names);
            GVariantBuilder b;
            g_variant_builder_init(&b, G_VARIANT_TYPE("a(ia{sv})"));
            // No ids asks for every entry of the menu, the menu itself included.
            std::vector<std::int32_t> wanted_ids = int_list(ids);
            if (wanted_ids.empty())
                for (std::int32_t id = 0; std::size_t(id) <= self->config.items.size(); ++id)
                    wanted_ids.push_back(id);
            // Ids that name no entry are left out of the reply without an error.
            for (std::int32_t id : wanted_ids)
                if (id == 0 || self->is_item(id))
                    g_variant_builder_add(&b, "(i@a{sv})", id, self->properties(id, filter));
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&b)));
            return;
        }
        if (method == "GetProperty") {
            std::int32_t id = 0;
            const char* name = nullptr;
            g_variant_get(params, "(i&s)", &id, &name);
            if (id != 0 && !self->is_item(id))
                return unknown_id(id);
            // properties returns a floating variant, and sinking it lets g_autoptr free it. Asking
            // only for name, the lookup either finds that one value or nothing.
            g_autoptr(GVariant) props = g_variant_ref_sink(self->properties(id, {name}));
            g_autoptr(GVariant) value = g_variant_lookup_value(props, name, nullptr);
            // This covers "label" asked of the root and any property the entry does not have.
            if (value == nullptr) {
                g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                      "menu item %d has no property %s", id, name);
                return;
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
            return;
        }
        if (method == "Event") {
            std::int32_t id = 0;
            const char* event = nullptr;
            g_variant_get(params, "(i&svu)", &id, &event, nullptr, nullptr);
            if (id != 0 && !self->is_item(id))
                return unknown_id(id);
            // event points into params, which belong to the invocation that the reply gives up, so
            // the test is made before replying.
            const bool clicked = std::string_view(event) == "clicked";
            g_dbus_method_invocation_return_value(invocation, nullptr);
            // Clicks on the root and every other kind of event do nothing.
            if (clicked && id != 0)
                self->menu_clicked(id);
            return;
        }
        if (method == "EventGroup") {
            g_autoptr(GVariant) events = nullptr;
            g_variant_get(params, "(@a(isvu))", &events);
            // Clicks are collected as plain ints and handled only after the reply, as in Event, so
            // the handlers never read params.
            std::vector<std::int32_t> clicked;
            GVariantBuilder errors;
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            GVariantIter iter;
            std::int32_t id = 0;
            const char* event = nullptr;
            g_variant_iter_init(&iter, events);
            while (g_variant_iter_next(&iter, "(i&svu)", &id, &event, nullptr, nullptr)) {
                if (id != 0 && !self->is_item(id))
                    g_variant_builder_add(&errors, "i", id);
                else if (id != 0 && std::string_view(event) == "clicked")
                    clicked.push_back(id);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
            for (std::int32_t item : clicked)
                self->menu_clicked(item);
            return;
        }
        if (method == "AboutToShow") {
            // The menu never changes when it opens, so no update is ever needed.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
            return;
        }
        if (method == "AboutToShowGroup") {
            g_autoptr(GVariant) ids = nullptr;
            g_variant_get(params, "(@ai)", &ids);
            GVariantBuilder errors;
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            for (std::int32_t id : int_list(ids))
                if (id != 0 && !self->is_item(id))
                    g_variant_builder_add(&errors, "i", id);
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(@ai@ai)",
                                                                g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                                                g_variant_builder_end(&errors)));
            return;
        }
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                              method_name);
    }

    // Called after the reply went out, so a slow handler keeps no host waiting.
    void menu_clicked(std::int32_t id)
    {
        // Every caller has checked id with is_item. The id is copied so the handler gets a string
        // of its own.
        const std::string item_id = config.items[std::size_t(id) - 1].id;
        run_handler("menu", [&] { config.on_menu_item(item_id); });
    }

    // Sets the text of the item with this id and appends its new label to updated. An unknown id
    // or an unchanged text adds nothing. The loop stops at the first match, since create rejects
    // repeated ids.
    void rename(std::string_view id, std::string text, GVariantBuilder& updated)
    {
        for (std::size_t i = 0; i < config.items.size(); ++i) {
            TrayItem& item = config.items[i];
            if (item.id != id || item.text == text)
                continue;
            item.text = std::move(text);
            GVariantBuilder props;
            g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(menu_label(item.text).c_str()));
            g_variant_builder_add(&updated, "(i@a{sv})", std::int32_t(i + 1), g_variant_builder_end(&props));
            return;
        }
    }
};

Tray::Tray(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { }
Tray::~Tray() = default;

// Fails only on the configuration checks. A bus that cannot be opened, or objects that cannot be
// exported, are only printed, and the tray runs on without an icon.
std::expected<std::unique_ptr<Tray>, std::string> Tray::create(TrayConfig config)
{
    if (config.items.empty())
        return std::unexpected(std::string("tray: the menu has no items"));
    std::set<std::string_view> ids;
    for (const auto& item : config.items)
        if (item.id.empty() || !ids.insert(item.id).second)
            return std::unexpected(fill("tray: the menu item id \"{}\" is empty or repeated", {item.id}));
    if (!config.on_left_click || !config.on_menu_item)
        return std::unexpected(std::string("tray: a handler is missing"));

    auto impl = std::make_unique<Impl>();
    // The icon is converted while config is still here, before it is moved into impl on the next
    // line.
    impl->argb = rgba_to_sni_argb(config.icon);
    impl->config = std::move(config);
    // Unique per process and per tray. For example, the first tray of process 4242 is named
    // org.kde.StatusNotifierItem-4242-1.
    impl->name = fill("org.kde.StatusNotifierItem-{}-{}",
                      {std::to_string(::getpid()), std::to_string(next_item_number.fetch_add(1))});
    impl->cancellable = g_cancellable_new();
    // Impl stays on the heap, so the address given to the task and to later callbacks stays fixed
    // while the Tray pointer moves.
    std::unique_ptr<Tray> tray(new Tray(std::move(impl)));
    Impl& self = *tray->impl_;

    // Finding and opening the bus can take a while (an autolaunched bus, a
    // busy daemon): a worker does it, and the rest of the start happens on
    // this thread's main context when it is done.
    GTask* task = g_task_new(nullptr, self.cancellable, &Impl::on_bus_opened, &self);
    // The task frees the address string, and open_bus reads it on the worker thread.
    g_task_set_task_data(task, new std::string(self.config.bus_address),
                         [](gpointer address) { delete static_cast<std::string*>(address); });
    g_task_run_in_thread(task, &open_bus);
    // The running task holds a reference of its own, so dropping this one does not end it.
    g_object_unref(task);
    return tray;
}

// Renames both items. If any label changed, it bumps the revision and tells hosts through
// ItemsPropertiesUpdated and LayoutUpdated. Without a connection the new texts and revision are
// only kept, and later GetLayout calls return them.
void Tray::set_item_texts(std::string show, std::string quit)
{
    GVariantBuilder updated;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    impl_->rename(kTrayShowId, std::move(show), updated);
    impl_->rename(kTrayQuitId, std::move(quit), updated);
    // Sinking takes ownership of the floating result so it can be counted, passed to the signal,
    // and then freed.
    g_autoptr(GVariant) changes = g_variant_ref_sink(g_variant_builder_end(&updated));
    if (g_variant_n_children(changes) == 0)
        return;
    const std::uint32_t revision = ++impl_->revision;
    if (impl_->connection == nullptr)
        return;
    g_dbus_connection_emit_signal(
        impl_->connection, nullptr, kMenuPath, kMenuInterface, "ItemsPropertiesUpdated",
        g_variant_new("(@a(ia{sv})@a(ia(s)))", changes, g_variant_new_array(G_VARIANT_TYPE("(ia(s))"), nullptr, 0)),
        nullptr);
    // The revision sent matches what GetLayout now returns, and parent 0 says the change lies
    // under the root.
    g_dbus_connection_emit_signal(impl_->connection, nullptr, kMenuPath, kMenuInterface, "LayoutUpdated",
                                  g_variant_new("(ui)", revision, 0), nullptr);
}

void Tray::flush()
{
    // Blocks until queued messages, such as the reply to a quit click, are written. A tray without
    // a bus has nothing to send.
    if (impl_->connection != nullptr)
        g_dbus_connection_flush_sync(impl_->connection, nullptr, nullptr);
}

TrayState Tray::state() const
{
    // Connecting covers both the worker still opening the bus and a bus whose name request has not
    // been answered yet. After a lost name, name_settled is true and registered is false, so the
    // state becomes waiting_for_host.
    if (impl_->connecting || (impl_->connection != nullptr && !impl_->name_settled))
        return TrayState::connecting;
    if (impl_->connection == nullptr)
        return TrayState::no_bus;
    return impl_->registered ? TrayState::registered : TrayState::waiting_for_host;
}

const std::string& Tray::bus_name() const
{
    // The name picked in create, returned even when no bus was opened.
    return impl_->name;
}

} // namespace vx
