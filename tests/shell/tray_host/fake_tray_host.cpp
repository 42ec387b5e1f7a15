// A tray host for the program tests: owns the StatusNotifierWatcher's name
// on the session bus, takes every item that registers and prints its bus
// name, one line each. Runs until it is ended (SIGTERM or SIGINT).
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>

namespace {

// Introspection data for the watcher interface; main registers only this first interface.
constexpr const char* kWatcherXml = R"xml(<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
 </interface>
</node>)xml";

// Prints one line for each item registration. Every method, host registration included, gets an
// empty reply.
void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
             GDBusMethodInvocation* invocation, gpointer)
{
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        const char* service = nullptr;
        // "&s" borrows the string from params, so it lives only as long as params and is not freed
        // here.
        g_variant_get(params, "(&s)", &service);
        std::printf("registered %s\n", service);
        // The flush sends each line to a test reading through a pipe as soon as it is written.
        std::fflush(stdout);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                      gpointer)
{
    // ProtocolVersion answers 0; the only other property, IsStatusNotifierHostRegistered, answers
    // true, so items see a host as present.
    if (g_strcmp0(property, "ProtocolVersion") == 0)
        return g_variant_new_int32(0);
    return g_variant_new_boolean(TRUE);
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer)
{
    // Printed once the watcher name is owned, telling the test it may start registering items.
    std::printf("ready\n");
    std::fflush(stdout);
}

void on_name_lost(GDBusConnection*, const gchar*, gpointer loop)
{
    std::fprintf(stderr, "fake tray host: the watcher's name was not granted\n");
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

gboolean on_signal(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    // Removing the source makes the handler run at most once.
    return G_SOURCE_REMOVE;
}

} // namespace

int main()
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "fake tray host: no session bus: %s\n", error->message);
        return 1;
    }
    g_autoptr(GDBusNodeInfo) info = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    static const GDBusInterfaceVTable vtable = {&on_call, &on_property, nullptr, {}};
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Registration returns 0 on failure. The object is registered before the name is requested, so
    // a call sent as soon as the name is owned finds it.
    if (g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &vtable, nullptr, nullptr,
                                          &error)
        == 0) {
        std::fprintf(stderr, "fake tray host: %s\n", error->message);
        return 1;
    }
    guint owner = g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                                               &on_name_acquired, &on_name_lost, loop, nullptr);
    g_unix_signal_add(SIGTERM, &on_signal, loop);
    g_unix_signal_add(SIGINT, &on_signal, loop);
    // Runs until SIGTERM, SIGINT or the loss of the name stops the loop.
    g_main_loop_run(loop);
    g_bus_unown_name(owner);
    g_main_loop_unref(loop);
    return 0;
}
