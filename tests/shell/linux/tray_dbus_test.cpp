// The tray against a real D-Bus daemon of its own, with a small tray-host
// double that plays the StatusNotifierWatcher.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "shell/linux/spin_until.h"
#include "shell/linux/status_notifier_tray.h"

namespace vx {
namespace {

using test::spin_until;

// Deleter for std::unique_ptr, so every reply or property value taken by Variant is unreffed when
// it leaves scope.
struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// Authenticates as a client and sends the bus Hello, so the connection gets a unique name on the
// test bus. On failure it records a test failure and returns nullptr, and callers must check for
// that.
GDBusConnection* connect_to(const std::string& address)
{
    g_autoptr(GError) error = nullptr;
    GDBusConnection* c
        = g_dbus_connection_new_for_address_sync(address.c_str(),
                                                 GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                                      | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                 nullptr, nullptr, &error);
    EXPECT_NE(c, nullptr) << (error != nullptr ? error->message : "");
    return c;
}

// Takes the pointer by reference and nulls it, so a second call, or a call after a failed connect,
// does nothing.
void close_connection(GDBusConnection*& c)
{
    if (c == nullptr)
        return;
    g_dbus_connection_close_sync(c, nullptr, nullptr);
    g_object_unref(c);
    c = nullptr;
}

// The tray host's side of the protocol: owns the watcher's name and notes
// every item that registers.
class FakeWatcher {
public:
    // Registers the watcher object before claiming the well-known name, so a tray that sees the
    // name appear finds the method already there. The constructor blocks until the bus grants the
    // name.
    explicit FakeWatcher(const std::string& address) : connection_(connect_to(address))
    {
        // Parsed once for all instances and never freed. interfaces[0] is the single interface in
        // this XML.
        static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(
            R"xml(<node><interface name="org.kde.StatusNotifierWatcher">
                   <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
                 </interface></node>)xml",
            nullptr);
        // Only the method handler is set; the interface has no properties, so get and set stay
        // null.
        static const GDBusInterfaceVTable vtable = {&FakeWatcher::on_call, nullptr, nullptr, {}};
        registration_ = g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher", info->interfaces[0],
                                                          &vtable, this, nullptr, nullptr);
        // The name-acquired callback only sets owned_; no name-lost handler is given.
        own_id_ = g_bus_own_name_on_connection(
            connection_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, gpointer self) { static_cast<FakeWatcher*>(self)->owned_ = true; },
            nullptr, this, nullptr);
        // A bounded wait: after five seconds it fails the test rather than leaving a watcher that
        // the tray cannot see.
        EXPECT_TRUE(spin_until([&] { return owned_; })) << "the watcher's name was not granted";
    }
    // Releasing the name first lets the tray see the host vanish, which the waiting test relies
    // on. Unregistering and closing then remove the object and the connection.
    ~FakeWatcher()
    {
        g_bus_unown_name(own_id_);
        g_dbus_connection_unregister_object(connection_, registration_);
        close_connection(connection_);
    }

    // Bus names passed to RegisterStatusNotifierItem, in arrival order, with duplicates kept.
    std::vector<std::string> services;

private:
    // The interface declares one method, so the method name is not checked. "&s" borrows the
    // string from params, and emplace_back copies it before params is released.
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                        GDBusMethodInvocation* invocation, gpointer self)
    {
        const char* service = nullptr;
        g_variant_get(params, "(&s)", &service);
        static_cast<FakeWatcher*>(self)->services.emplace_back(service);
        // A null value answers with an empty reply, which matches the method's lack of out
        // arguments.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GDBusConnection* connection_;
    guint registration_ = 0;
    guint own_id_ = 0;
    bool owned_ = false;
};

// Each test gets its own private bus from GTestDBus and a client connection that plays the host.
// The tray is created only on request, so a test can start a FakeWatcher before or after it.
class TrayBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
        address_ = g_test_dbus_get_bus_address(bus_);
        client_ = connect_to(address_);
        ASSERT_NE(client_, nullptr);
    }
    // The tray goes first while its bus is still up, then the host's connection, and only then the
    // bus.
    void TearDown() override
    {
        tray_.reset();
        close_connection(client_);
        g_test_dbus_down(bus_);
        g_object_unref(bus_);
    }

    // The default icon is 2 by 1 pixels, at four bytes per pixel, so 8 bytes. The labels are
    // non-ASCII UTF-8, so the tests also check that text passes through unchanged.
    void create_tray(IconPixels icon = {2, 1, {10, 20, 30, 40, 50, 60, 70, 80}})
    {
        TrayConfig config;
        config.icon = std::move(icon);
        config.items = {{"show", "A\xC3\xA7"}, {"quit", "\xC3\x87\xC4\xB1k"}};
        config.on_left_click = [this] { ++left_clicks_; };
        config.on_menu_item = [this](std::string_view id) { menu_items_.emplace_back(id); };
        // Passing address_ points the tray at the test bus.
        auto tray = StatusNotifierTray::create(std::move(config), address_);
        ASSERT_TRUE(tray.has_value()) << tray.error();
        tray_ = std::move(*tray);
        // The bus is opened off the main loop; the item is reachable once it owns its name.
        ASSERT_TRUE(spin_until([&] { return tray_->state() != TrayState::connecting; }));
        // no_bus means the tray could not connect at all, which fails the fixture before any test
        // body runs.
        ASSERT_NE(tray_->state(), TrayState::no_bus);
    }

    // A method call from the host's side, answered while the main context runs.
    Variant call(const char* path, const char* interface, const char* method, GVariant* params,
                 std::string* error_text = nullptr)
    {
        struct Outcome {
            bool done = false;
            GVariant* reply = nullptr;
            std::string error;
        } outcome;
        // The 2000 ms call timeout is shorter than spin_until's five seconds. A lost reply
        // therefore normally arrives as a timeout error in the callback instead of ending the
        // wait.
        g_dbus_connection_call(
            client_, tray_->bus_name().c_str(), path, interface, method, params, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
            nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* o = static_cast<Outcome*>(data);
                g_autoptr(GError) error = nullptr;
                o->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                if (error != nullptr)
                    o->error = error->message;
                o->done = true;
            },
            &outcome);
        EXPECT_TRUE(spin_until([&] { return outcome.done; })) << method << " got no reply";
        // A caller that asks for the error text expects a refusal, so only callers that do not ask
        // for it get an empty error asserted.
        if (error_text != nullptr)
            *error_text = outcome.error;
        else
            EXPECT_EQ(outcome.error, "") << method;
        // The reply is null when the call failed; Variant takes the reference.
        return Variant(outcome.reply);
    }

    Variant item_property(const char* name)
    {
        Variant reply = call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                             g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
        if (!reply)
            return nullptr;
        GVariant* value = nullptr;
        // Properties.Get wraps the value in a variant, and "(v)" hands back a new reference that
        // Variant then owns.
        g_variant_get(reply.get(), "(v)", &value);
        return Variant(value);
    }

    struct MenuEntry {
        std::int32_t id;
        std::string label;
    };
    struct Layout {
        std::uint32_t revision = 0;
        std::string children_display;
        std::vector<MenuEntry> entries;
    };
    // Parent 0 with depth -1 asks for the whole tree. An empty property list asks for every
    // property.
    Layout layout()
    {
        Layout out;
        Variant reply = call("/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                             g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        if (!reply)
            return out;
        g_autoptr(GVariant) root_props = nullptr;
        g_autoptr(GVariant) children = nullptr;
        std::int32_t root_id = -1;
        g_variant_get(reply.get(), "(u(i@a{sv}@av))", &out.revision, &root_id, &root_props, &children);
        EXPECT_EQ(root_id, 0);
        const char* display = nullptr;
        if (g_variant_lookup(root_props, "children-display", "&s", &display))
            out.children_display = display;
        // Each child comes boxed in a variant and is unboxed before its fields are read.
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            g_autoptr(GVariant) boxed = g_variant_get_child_value(children, i);
            g_autoptr(GVariant) child = g_variant_get_variant(boxed);
            g_autoptr(GVariant) props = nullptr;
            g_autoptr(GVariant) grandchildren = nullptr;
            MenuEntry entry{};
            g_variant_get(child, "(i@a{sv}@av)", &entry.id, &props, &grandchildren);
            const char* label = nullptr;
            if (g_variant_lookup(props, "label", "&s", &label))
                entry.label = label;
            gboolean enabled = FALSE;
            // Every entry must be enabled and have no submenu of its own.
            EXPECT_TRUE(g_variant_lookup(props, "enabled", "b", &enabled) && enabled) << entry.label;
            EXPECT_EQ(g_variant_n_children(grandchildren), 0u);
            out.entries.push_back(entry);
        }
        return out;
    }

    void menu_event(std::int32_t id, const char* event, std::string* error_text = nullptr)
    {
        // The event data is a dummy int32 0 and the timestamp is 0; the tray's handling is
        // expected not to depend on either.
        call("/MenuBar", "com.canonical.dbusmenu", "Event",
             g_variant_new("(isvu)", id, event, g_variant_new_int32(0), 0u), error_text);
    }

    GTestDBus* bus_ = nullptr;
    std::string address_;
    GDBusConnection* client_ = nullptr;
    std::unique_ptr<StatusNotifierTray> tray_;
    int left_clicks_ = 0;
    std::vector<std::string> menu_items_;
};

bool has(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

TEST_F(TrayBus, RegistersWithTheHostAndDescribesItself)
{
    FakeWatcher watcher(address_);
    create_tray();
    ASSERT_TRUE(spin_until([&] { return tray_->state() == TrayState::registered; }));
    // Registration is checked on the host's side, not only through the tray's own state.
    EXPECT_TRUE(has(watcher.services, tray_->bus_name()));
    // rfind from position 0 returning 0 is a starts-with check.
    EXPECT_EQ(tray_->bus_name().rfind("org.kde.StatusNotifierItem-", 0), 0u) << tray_->bus_name();

    // A left click must reach us rather than open the menu.
    Variant is_menu = item_property("ItemIsMenu");
    ASSERT_TRUE(is_menu);
    EXPECT_FALSE(g_variant_get_boolean(is_menu.get()));
    Variant menu = item_property("Menu");
    ASSERT_TRUE(menu);
    EXPECT_STREQ(g_variant_get_string(menu.get(), nullptr), "/MenuBar");
    Variant title = item_property("Title");
    ASSERT_TRUE(title);
    EXPECT_STREQ(g_variant_get_string(title.get(), nullptr), "Vornelix");

    Variant tooltip = item_property("ToolTip");
    ASSERT_TRUE(tooltip);
    const char* tip = nullptr;
    // ToolTip is a (s a(iiay) s s) struct, and child 2 is its title.
    g_variant_get_child(tooltip.get(), 2, "&s", &tip);
    EXPECT_STREQ(tip, "Vornelix");

    Variant pixmaps = item_property("IconPixmap");
    ASSERT_TRUE(pixmaps);
    ASSERT_EQ(g_variant_n_children(pixmaps.get()), 1u);
    std::int32_t width = 0;
    std::int32_t height = 0;
    g_autoptr(GVariant) bytes = nullptr;
    g_variant_get_child(pixmaps.get(), 0, "(ii@ay)", &width, &height, &bytes);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    gsize n = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &n, 1));
    // Each 4-byte pixel has its last byte moved to the front. For example, 10,20,30,40 becomes
    // 40,10,20,30.
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + n), (std::vector<std::uint8_t>{40, 10, 20, 30, 80, 50, 60, 70}));
}

TEST_F(TrayBus, AnUnusableIconLeavesTheItemWithoutAnImage)
{
    FakeWatcher watcher(address_);
    // 2 by 2 pixels need 16 bytes but get 4. The item must still register and report an empty
    // IconPixmap array, not a pixmap of the wrong size.
    create_tray({2, 2, {1, 2, 3, 4}});
    ASSERT_TRUE(spin_until([&] { return tray_->state() == TrayState::registered; }));
    Variant pixmaps = item_property("IconPixmap");
    ASSERT_TRUE(pixmaps);
    EXPECT_EQ(g_variant_n_children(pixmaps.get()), 0u);
}

TEST_F(TrayBus, ActivateIsTheLeftClickAndNothingElseIs)
{
    // No FakeWatcher: the item's methods must answer before any host exists.
    create_tray();
    call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu", g_variant_new("(ii)", 5, 5));
    call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "SecondaryActivate", g_variant_new("(ii)", 5, 5));
    call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Scroll", g_variant_new("(is)", 1, "vertical"));
    EXPECT_EQ(left_clicks_, 0);
    call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 10, 20));
    EXPECT_EQ(left_clicks_, 1);
    EXPECT_TRUE(menu_items_.empty());
}

TEST_F(TrayBus, MenuShowsTheItemsInOrderAndReportsClicks)
{
    create_tray();
    const Layout menu = layout();
    EXPECT_EQ(menu.children_display, "submenu");
    ASSERT_EQ(menu.entries.size(), 2u);
    EXPECT_EQ(menu.entries[0].label, "A\xC3\xA7");
    EXPECT_EQ(menu.entries[1].label, "\xC3\x87\xC4\xB1k");

    // Hover and open events are answered but must not count as a choice; only "clicked" reports an
    // item.
    menu_event(menu.entries[1].id, "hovered");
    menu_event(menu.entries[1].id, "opened");
    EXPECT_TRUE(menu_items_.empty());
    menu_event(menu.entries[1].id, "clicked");
    menu_event(menu.entries[0].id, "clicked");
    EXPECT_EQ(menu_items_, (std::vector<std::string>{"quit", "show"}));

    std::string error;
    menu_event(99, "clicked", &error);
    EXPECT_NE(error, "") << "an unknown item must be refused";
    // Id 0 is the root. The call is still answered without error, since no error_text is passed,
    // but no item is reported.
    menu_event(0, "clicked"); // the menu itself is no item
    EXPECT_EQ(menu_items_.size(), 2u);
    EXPECT_EQ(left_clicks_, 0);

    // Hosts may batch events; unknown ids come back as errors.
    GVariantBuilder events;
    // EventGroup acts on the good ids and returns only the bad ones, so the valid click in the
    // same batch still reaches menu_items_.
    g_variant_builder_init(&events, G_VARIANT_TYPE("a(isvu)"));
    g_variant_builder_add(&events, "(isvu)", 99, "clicked", g_variant_new_int32(0), 0u);
    g_variant_builder_add(&events, "(isvu)", menu.entries[0].id, "clicked", g_variant_new_int32(0), 0u);
    Variant reply = call("/MenuBar", "com.canonical.dbusmenu", "EventGroup",
                         g_variant_new("(@a(isvu))", g_variant_builder_end(&events)));
    ASSERT_TRUE(reply);
    g_autoptr(GVariant) id_errors = g_variant_get_child_value(reply.get(), 0);
    ASSERT_EQ(g_variant_n_children(id_errors), 1u);
    std::int32_t bad = 0;
    g_variant_get_child(id_errors, 0, "i", &bad);
    EXPECT_EQ(bad, 99);
    EXPECT_EQ(menu_items_, (std::vector<std::string>{"quit", "show", "show"}));
}

// The program ends its process from the quit item's handler, without
// destroying the tray; the host's click is answered all the same.
TEST_F(TrayBus, TheQuitThatEndsTheProcessStillAnswersTheClick)
{
    // Repeated because a quit handler that ends the process can race the reply; one round could
    // pass by luck.
    for (int round = 0; round < 5; ++round) {
        const gchar* argv[] = {VX_QUITTING_TRAY, address_.c_str(), nullptr};
        GPid pid = 0;
        gint out_fd = -1;
        g_autoptr(GError) error = nullptr;
        ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                             nullptr, nullptr, &pid, nullptr, &out_fd, nullptr, &error))
            << error->message;
        std::FILE* out = fdopen(out_fd, "r");
        char line[256] = {};
        // Blocks until the child prints its bus name or closes stdout; a child that dies early
        // gives EOF and named stays false.
        const bool named = std::fgets(line, sizeof line, out) != nullptr;
        std::fclose(out);
        std::string name(line);
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        if (named) {
            // Id 2 is the quit item, as GetGroupProperties below lists it.
            g_autoptr(GVariant) reply
                = g_dbus_connection_call_sync(client_, name.c_str(), "/MenuBar", "com.canonical.dbusmenu", "Event",
                                              g_variant_new("(isvu)", 2, "clicked", g_variant_new_int32(0), 0u),
                                              nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
            EXPECT_EQ(error, nullptr) << "round " << round << ": " << error->message;
            // Without this kill, a child that never answered would leave waitpid blocking forever.
            if (error != nullptr)
                kill(pid, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        g_spawn_close_pid(pid);
        ASSERT_TRUE(named) << "the tray process printed no bus name";
        // A crash or a non-zero exit while answering the click fails the round.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        // Stops after the first failed call, since later rounds would only repeat it.
        if (error != nullptr)
            break;
    }
}

// Hosts refresh a menu by asking for the properties of some entries, or of
// all of them with an empty id list.
TEST_F(TrayBus, GroupPropertiesOfTheAskedEntriesOrOfAll)
{
    create_tray();
    // GetGroupProperties with an empty property list returns every property of each entry, and the
    // lambda keeps only the id and the label.
    const auto group = [&](std::vector<std::int32_t> ids) {
        Variant reply = call(
            "/MenuBar", "com.canonical.dbusmenu", "GetGroupProperties",
            g_variant_new("(@ai@as)",
                          g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids.data(), ids.size(), sizeof(std::int32_t)),
                          g_variant_new_strv(nullptr, 0)));
        std::vector<std::pair<std::int32_t, std::string>> out;
        if (!reply)
            return out;
        g_autoptr(GVariant) entries = g_variant_get_child_value(reply.get(), 0);
        for (gsize i = 0; i < g_variant_n_children(entries); ++i) {
            std::int32_t id = -1;
            g_autoptr(GVariant) props = nullptr;
            g_variant_get_child(entries, i, "(i@a{sv})", &id, &props);
            const char* label = nullptr;
            out.emplace_back(id, g_variant_lookup(props, "label", "&s", &label) ? label : "");
        }
        return out;
    };
    using Entries = std::vector<std::pair<std::int32_t, std::string>>;
    // An empty id list returns every entry including the root 0, which has no label.
    EXPECT_EQ(group({}), (Entries{{0, ""}, {1, "A\xC3\xA7"}, {2, "\xC3\x87\xC4\xB1k"}}));
    // An unknown id is dropped from the result rather than refusing the whole call.
    EXPECT_EQ(group({2, 99}), (Entries{{2, "\xC3\x87\xC4\xB1k"}}));
}

TEST_F(TrayBus, RenamingUpdatesTheLayoutAndTellsTheHost)
{
    create_tray();
    std::vector<std::uint32_t> updates;
    // Records the revision of every LayoutUpdated on /MenuBar and checks that it names the root as
    // the changed parent.
    const guint subscription = g_dbus_connection_signal_subscribe(
        client_, nullptr, "com.canonical.dbusmenu", "LayoutUpdated", "/MenuBar", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer data) {
            std::uint32_t revision = 0;
            std::int32_t parent = -1;
            g_variant_get(params, "(ui)", &revision, &parent);
            EXPECT_EQ(parent, 0);
            static_cast<std::vector<std::uint32_t>*>(data)->push_back(revision);
        },
        &updates, nullptr);
    const Layout before = layout();

    tray_->set_item_texts("Open", "Quit");
    ASSERT_TRUE(spin_until([&] { return !updates.empty(); })) << "no LayoutUpdated";
    const Layout after = layout();
    // A rename must raise the layout revision, and the signal must carry the new one.
    EXPECT_GT(after.revision, before.revision);
    EXPECT_EQ(updates.back(), after.revision);
    ASSERT_EQ(after.entries.size(), 2u);
    EXPECT_EQ(after.entries[0].label, "Open");
    EXPECT_EQ(after.entries[1].label, "Quit");

    // The ids stay with their items: a click on the renamed "Quit" still quits.
    menu_event(after.entries[1].id, "clicked");
    EXPECT_EQ(menu_items_, (std::vector<std::string>{"quit"}));

    // An underscore is text, not an accelerator mark.
    tray_->set_item_texts("Open", "Q_uit");
    ASSERT_TRUE(spin_until([&] { return updates.size() == 2; }));
    // The single underscore comes back doubled, so the host shows it as text rather than taking it
    // as a mnemonic marker.
    EXPECT_EQ(layout().entries[1].label, "Q__uit");

    g_dbus_connection_signal_unsubscribe(client_, subscription);
}

// No tray host yet (a desktop whose panel starts late, or restarts): the
// program starts all the same and the icon appears with the host.
TEST_F(TrayBus, WaitsForAHostAndRegistersWhenOneAppears)
{
    create_tray();
    // With no watcher, the tray must settle in waiting_for_host rather than fail.
    ASSERT_TRUE(spin_until([&] { return tray_->state() == TrayState::waiting_for_host; }));
    // Leave the tray time to have registered, had it wrongly thought a host was there.
    layout();
    EXPECT_EQ(tray_->state(), TrayState::waiting_for_host);

    {
        FakeWatcher first(address_);
        ASSERT_TRUE(spin_until([&] { return tray_->state() == TrayState::registered; }));
        EXPECT_TRUE(has(first.services, tray_->bus_name()));
    }
    ASSERT_TRUE(spin_until([&] { return tray_->state() == TrayState::waiting_for_host; }));

    // A second host under the same name must get a fresh registration from the same item.
    FakeWatcher restarted(address_);
    ASSERT_TRUE(spin_until([&] { return tray_->state() == TrayState::registered; }));
    EXPECT_TRUE(has(restarted.services, tray_->bus_name()));

    // Still the same working item after all of that.
    call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 0, 0));
    EXPECT_EQ(left_clicks_, 1);
}

} // namespace
} // namespace vx
