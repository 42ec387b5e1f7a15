/*
 * Brings the tray up without blocking the caller. create checks the config, names the item and
 * starts a worker that opens a private bus connection. on_bus_opened then runs on the main
 * context, and start_on exports the item and menu, requests the bus name and watches for the
 * watcher. Registration is attempted once the name is owned and the watcher is present, and again
 * each time the watcher appears. Impl holds all shared state and is the user data of every
 * callback; its destructor removes the name, watch and exports and cancels pending work before it
 * goes.
 */
#include "shell/linux/status_notifier_tray.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "shell/linux/dbus_menu.h"
#include "shell/linux/status_notifier_item.h"
#include "util/lang.h"

namespace vx {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

bool is_cancelled(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// fetch_add gives each create a distinct number, even across threads, so trays in one process get
// distinct names.
std::atomic<unsigned> next_item_number{1};

// On a worker thread: the bus at the task's address (the user's session bus
// when it is empty), as a private connection of the tray's own.
void open_bus(GTask* task, gpointer, gpointer task_data, GCancellable* cancellable)
{
    // task_data is the string set by create, and it stays alive until the task is freed.
    const auto& wanted = *static_cast<const std::string*>(task_data);
    GError* error = nullptr;
    g_autofree gchar* session_address = nullptr;
    const char* address = wanted.c_str();
    // An empty address means the session bus. Its lookup can fail, leaving address null and error
    // set.
    if (wanted.empty()) {
        session_address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable, &error);
        address = session_address;
    }
    GDBusConnection* connection = nullptr;
    // A private connection, not shared through g_bus_get. MESSAGE_BUS_CONNECTION makes it register
    // with the bus, so it gets a unique name and can own names.
    if (address != nullptr)
        connection = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                 | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, &error);
    // The failure of either step goes back to the main context, and g_task_return_error takes
    // ownership of error.
    if (connection == nullptr) {
        g_task_return_error(task, error);
        return;
    }
    // g_object_unref frees the connection if the result is never propagated.
    g_task_return_pointer(task, connection, g_object_unref);
}

} // namespace

// Owns the exported objects and all tray state. Its address is the user data of the task and of
// every bus callback, so those must be cancelled or removed before it is freed.
struct StatusNotifierTray::Impl {
    // The tooltip text also serves as the item's title. The item handles left clicks and the menu
    // handles item clicks.
    Impl(TrayConfig config)
        : item(config.tooltip, config.icon, std::move(config.on_left_click))
        , menu(std::move(config.items), std::move(config.on_menu_item))
    {
    }

    StatusNotifierItem item;
    DbusMenu menu;
    // The well-known bus name the item owns and registers with the watcher.
    std::string name;
    // Owned here; it is closed and unreffed in the destructor or when export fails.
    GDBusConnection* connection = nullptr;
    // Shared by the open task and the watcher call. Cancelling it makes both callbacks return
    // without touching the Impl.
    GCancellable* cancellable = nullptr;
    guint own_id = 0;
    guint watch_id = 0;
    bool connecting = true;    // the worker is still opening the bus
    bool name_settled = false; // the bus answered our name request
    bool name_owned = false;
    bool host_present = false;
    // True only while the watcher has accepted the item and is still present. It is cleared when
    // either the name or the watcher goes away.
    bool registered = false;

    // The name and watch callbacks are stopped first, then the objects are unexported so no call
    // reaches them. Pending work is cancelled, and the connection is closed last.
    ~Impl()
    {
        if (watch_id != 0)
            g_bus_unwatch_name(watch_id);
        if (own_id != 0)
            g_bus_unown_name(own_id);
        item.unexport();
        menu.unexport();
        if (cancellable != nullptr) {
            g_cancellable_cancel(cancellable);
            g_object_unref(cancellable);
        }
        if (connection != nullptr) {
            g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
            g_object_unref(connection);
        }
    }

    // Needs both the name and a watcher. on_name_acquired and on_host_appeared both call this, so
    // whichever comes second makes the call.
    void try_register_with_host()
    {
        if (!name_owned || !host_present)
            return;
        g_dbus_connection_call(connection, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                               g_variant_new("(s)", name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
                               &Impl::on_registered, this);
    }

    static void on_registered(GObject* source, GAsyncResult* result, gpointer data)
    {
        g_autoptr(GError) error = nullptr;
        g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        // Cancellation comes only from the destructor, so data is touched only after this check.
        if (reply == nullptr && is_cancelled(error))
            return; // the tray is gone
        auto* self = static_cast<Impl*>(data);
        if (reply == nullptr) {
            std::fprintf(stderr, "tray: the tray host refused the icon: %s\n", error->message);
            return;
        }
        // The watcher may have vanished while the call was pending; registered then stays false.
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
        // propagate_pointer hands us the connection's reference, which start_on stores in
        // connection.
        auto* connection = static_cast<GDBusConnection*>(g_task_propagate_pointer(task, &error));
        auto* self = static_cast<Impl*>(data);
        // From here state() depends on the connection and the name flags instead.
        self->connecting = false;
        if (connection == nullptr) {
            // Without a session bus no tray host can reach us: the program
            // runs on without an icon rather than ending over it.
            std::fprintf(stderr, "tray: no session bus, so no tray icon in this run: %s\n",
                         error != nullptr ? error->message : "no address");
            return;
        }
        self->start_on(connection);
    }

    // Exports the item, then the menu. If the item fails, the menu is never exported; if the menu
    // fails, the item is unexported. In both cases the connection is closed and set to null, so
    // state() reports no_bus.
    void start_on(GDBusConnection* bus)
    {
        connection = bus;
        auto exported = item.export_on(connection);
        if (exported)
            exported = menu.export_on(connection);
        if (!exported) {
            std::fprintf(stderr, "tray: can't export the tray objects, so no tray icon in this run: %s\n",
                         exported.error().c_str());
            item.unexport();
            g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
            g_object_unref(connection);
            connection = nullptr;
            return;
        }
        // DO_NOT_QUEUE: if someone else holds the name, on_name_lost runs instead of waiting for
        // it.
        own_id = g_bus_own_name_on_connection(connection, name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                              &Impl::on_name_acquired, &Impl::on_name_lost, this, nullptr);
        // GDBus reports the watcher's current state once at the start, so a watcher that is
        // already running is seen too.
        watch_id = g_bus_watch_name_on_connection(connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                  &Impl::on_host_appeared, &Impl::on_host_vanished, this, nullptr);
    }

    static void on_name_acquired(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        // Lets state() stop reporting connecting.
        self->name_settled = true;
        self->name_owned = true;
        self->try_register_with_host();
    }

    static void on_name_lost(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        self->name_settled = true;
        self->name_owned = false;
        // The registration was made under this name, so losing the name voids it.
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
        self->registered = false;
    }
};

StatusNotifierTray::StatusNotifierTray(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { }
StatusNotifierTray::~StatusNotifierTray() = default;

// Returns the tray before the bus is open; state() reports connecting until the bus and the name
// request have both answered. It fails only on an invalid config.
std::expected<std::unique_ptr<StatusNotifierTray>, std::string> StatusNotifierTray::create(TrayConfig config,
                                                                                           std::string bus_address)
{
    if (auto valid = check_tray_config(config); !valid)
        return std::unexpected(valid.error());

    auto impl = std::make_unique<Impl>(std::move(config));
    impl->name = fill("org.kde.StatusNotifierItem-{}-{}",
                      {std::to_string(::getpid()), std::to_string(next_item_number.fetch_add(1))});
    impl->cancellable = g_cancellable_new();
    std::unique_ptr<StatusNotifierTray> tray(new StatusNotifierTray(std::move(impl)));
    Impl& self = *tray->impl_;

    // Finding and opening the bus can take a while (an autolaunched bus, a
    // busy daemon): a worker does it, and the rest of the start happens on
    // this thread's main context when it is done.
    GTask* task = g_task_new(nullptr, self.cancellable, &Impl::on_bus_opened, &self);
    // The task owns the address string, and the lambda deletes it when the task is finalised.
    g_task_set_task_data(task, new std::string(std::move(bus_address)),
                         [](gpointer address) { delete static_cast<std::string*>(address); });
    g_task_run_in_thread(task, &open_bus);
    // The running task holds its own reference until on_bus_opened has run, so ours can be dropped
    // here.
    g_object_unref(task);
    return tray;
}

// Uses create's default bus address.
std::expected<std::unique_ptr<Tray>, std::string> create_tray(TrayConfig config)
{
    auto created = StatusNotifierTray::create(std::move(config));
    if (!created)
        return std::unexpected(created.error());
    return std::unique_ptr<Tray>(std::move(*created));
}

// Only the show and quit entries are renamed through here, and rename ignores texts that have not
// changed.
void StatusNotifierTray::set_item_texts(std::string show, std::string quit)
{
    const TrayItem texts[] = {{std::string(kTrayShowId), std::move(show)}, {std::string(kTrayQuitId), std::move(quit)}};
    impl_->menu.rename(texts);
}

// Blocks until queued outgoing messages, such as rename's signals, are written. It does nothing
// while no connection is held.
void StatusNotifierTray::flush()
{
    if (impl_->connection != nullptr)
        g_dbus_connection_flush_sync(impl_->connection, nullptr, nullptr);
}

// Example: a worker still running, or an open bus whose name request has not been answered, is
// connecting. After that, no connection means no_bus. Otherwise the result is registered or
// waiting_for_host, depending on whether the watcher accepted the item.
TrayState StatusNotifierTray::state() const
{
    if (impl_->connecting || (impl_->connection != nullptr && !impl_->name_settled))
        return TrayState::connecting;
    if (impl_->connection == nullptr)
        return TrayState::no_bus;
    return impl_->registered ? TrayState::registered : TrayState::waiting_for_host;
}

const std::string& StatusNotifierTray::bus_name() const
{
    return impl_->name;
}

} // namespace vx
