/*
 * Serves the tray's menu over D-Bus as a dbusmenu object. export_on registers on_method and
 * on_property against the parsed interface and passes this object as user data, so it must stay
 * alive until unexport or its destructor runs. The menu is flat: id 0 is the root, and items_[i]
 * answers as id i + 1. Every handler checks the id with is_item before it indexes items_.
 * GetLayout and GetGroupProperties build their replies from layout and properties; Event and
 * EventGroup send their reply first and only then run clicked, which maps the number back to the
 * item's own string id. rename changes items_ in place, raises revision_ and, while exported,
 * emits the two change signals.
 */
#include "shell/linux/dbus_menu.h"

#include "shell/linux/tray_handler.h"

namespace vx {
namespace {

// Must equal the interface name inside kIntrospection, because menu_interface looks the interface
// up by this name and rename emits its signals under it.
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// The interface as GDBus knows it. Incoming calls are matched against these signatures before
// on_method runs, so the g_variant_get formats there can rely on the argument types.
constexpr const char* kIntrospection = R"xml(<node>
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
GDBusInterfaceInfo* menu_interface()
{
    // Static initialisation runs the lambda once, on the first call. The parsed node is never
    // freed, so the interface info stays valid for every registration.
    static GDBusNodeInfo* info = [] {
        GDBusNodeInfo* parsed = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        g_assert(parsed != nullptr && "tray: the menu's interface description does not parse");
        return parsed;
    }();
    // Returns a pointer into the static node rather than a new reference, so callers must not
    // unref it.
    return g_dbus_node_info_lookup_interface(info, kMenuInterface);
}

// dbusmenu reads "_" as the mark of a keyboard accelerator; our items have
// none, so a literal underscore is doubled.
std::string menu_label(std::string_view text)
{
    // Example: "A_B" becomes "A__B", which the host shows as "A_B" with no accelerator.
    std::string label;
    for (char c : text) {
        label += c;
        if (c == '_')
            label += '_';
    }
    return label;
}

// An empty list asks for all properties, so every name passes. Otherwise only an exact,
// case-sensitive match against one of the names passes.
bool wanted(const std::vector<std::string>& names, std::string_view name)
{
    if (names.empty())
        return true;
    for (const auto& n : names)
        if (n == name)
            return true;
    return false;
}

// "&s" borrows a pointer into the variant, and emplace_back copies it, so the vector stays valid
// after the variant is freed.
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

// Collects the int32 elements of an "ai" variant in their order; an empty array gives an empty
// vector.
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

} // namespace

// The order of items fixes the ids: the first item is id 1, the second id 2. Nothing reaches the
// bus until export_on.
DbusMenu::DbusMenu(std::vector<TrayItem> items, std::function<void(std::string_view id)> on_click)
    : items_(std::move(items))
    , on_click_(std::move(on_click))
{
}

// Unregistering here keeps GDBus from calling the handlers with a pointer to a destroyed object.
DbusMenu::~DbusMenu()
{
    unexport();
}

// The vtable is static so it outlives the registration, and this is passed as user data for the
// handlers to cast back. On failure registration_ stays 0 and connection_ is not set, so a later
// unexport does nothing.
std::expected<void, std::string> DbusMenu::export_on(GDBusConnection* connection)
{
    static const GDBusInterfaceVTable vtable = {&DbusMenu::on_method, &DbusMenu::on_property, nullptr, {}};
    g_autoptr(GError) error = nullptr;
    registration_ = g_dbus_connection_register_object(connection, kDbusMenuPath, menu_interface(), &vtable, this,
                                                      nullptr, &error);
    // register_object returns 0 on failure and fills error; the fallback text covers a null error.
    if (registration_ == 0)
        return std::unexpected(std::string(error != nullptr ? error->message : "unknown error"));
    connection_ = connection;
    return {};
}

// Repeat calls are harmless: with registration_ already 0 it only clears the two fields. The
// destructor relies on this after a failed or an earlier unexport.
void DbusMenu::unexport()
{
    if (registration_ != 0)
        g_dbus_connection_unregister_object(connection_, registration_);
    registration_ = 0;
    connection_ = nullptr;
}

// Builds the a{sv} for one entry, filtered by names. The root reports only children-display. An
// item reports label, enabled and visible, and enabled and visible are always true. id must be 0
// or pass is_item, because items_ is indexed with id - 1 unchecked. The result is floating, so the
// caller's builder or g_variant_new takes it.
GVariant* DbusMenu::properties(std::int32_t id, const std::vector<std::string>& names) const
{
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    if (id == 0) {
        if (wanted(names, "children-display"))
            g_variant_builder_add(&b, "{sv}", "children-display", g_variant_new_string("submenu"));
    } else {
        // Example: id 2 reads items_[1].
        const TrayItem& item = items_[std::size_t(id) - 1];
        if (wanted(names, "label"))
            g_variant_builder_add(&b, "{sv}", "label", g_variant_new_string(menu_label(item.text).c_str()));
        if (wanted(names, "enabled"))
            g_variant_builder_add(&b, "{sv}", "enabled", g_variant_new_boolean(TRUE));
        if (wanted(names, "visible"))
            g_variant_builder_add(&b, "{sv}", "visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&b);
}

// Returns the (ia{sv}av) node for id, with each child wrapped as a variant. Only the root has
// children, and only while depth is not 0. Example: depth 1 from the root gives the root plus
// every item, each with an empty child list. Depth 0 gives the root alone. Depth -1 acts like 1,
// since items never have children.
GVariant* DbusMenu::layout(std::int32_t id, std::int32_t depth, const std::vector<std::string>& names) const
{
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (id == 0 && depth != 0) {
        for (std::size_t i = 1; i <= items_.size(); ++i)
            g_variant_builder_add(&children, "v", layout(std::int32_t(i), depth - 1, names));
    }
    // The @ formats take ready-made variants and consume the floating results of properties and
    // builder_end.
    return g_variant_new("(i@a{sv}@av)", id, properties(id, names), g_variant_builder_end(&children));
}

// Answers reads of the four declared properties with fixed values. Any other name fails with
// UnknownProperty. A returned value is floating and GDBus takes it.
GVariant* DbusMenu::on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                GError** error, gpointer)
{
    const std::string_view p = property;
    if (p == "Version")
        return g_variant_new_uint32(3);
    if (p == "TextDirection")
        return g_variant_new_string("ltr");
    if (p == "Status")
        return g_variant_new_string("normal");
    // An empty string array; with length 0 no pointer is needed.
    if (p == "IconThemePath")
        return g_variant_new_strv(nullptr, 0);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
}

// Dispatches by method name. Each branch finishes the invocation once, with a value or an error,
// and returns right after. Ids are checked with is_item before properties, layout or clicked index
// items_.
void DbusMenu::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method_name,
                         GVariant* params, GDBusMethodInvocation* invocation, gpointer data)
{
    auto* self = static_cast<DbusMenu*>(data);
    const std::string_view method = method_name;
    // Replies InvalidArgs for an id that is neither the root nor an item. It is used as `return
    // unknown_id(id)`, so the branch ends with that reply.
    const auto unknown_id = [&](std::int32_t id) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no menu item %d",
                                              id);
    };

    if (method == "GetLayout") {
        std::int32_t parent = 0;
        std::int32_t depth = 0;
        g_autoptr(GVariant) names = nullptr;
        // @as hands back a new reference to the names array, which g_autoptr releases.
        g_variant_get(params, "(ii@as)", &parent, &depth, &names);
        // Only the root or an existing item can be a parent. Example: with two items, parent 3 is
        // rejected.
        if (parent != 0 && !self->is_item(parent))
            return unknown_id(parent);
        // The reply pairs the current revision_ with the tree built from parent down to depth.
        g_dbus_method_invocation_return_value(
            invocation,
            g_variant_new("(u@(ia{sv}av))", self->revision_, self->layout(parent, depth, string_list(names))));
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
        // Example: with two items, an empty ids list becomes 0, 1, 2.
        if (wanted_ids.empty())
            for (std::int32_t id = 0; std::size_t(id) <= self->items_.size(); ++id)
                wanted_ids.push_back(id);
        // Ids that are not root or item are skipped, without failing the call.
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
        // properties returns a floating variant. ref_sink gives us ownership so g_autoptr can free
        // it. Filtering by {name} leaves at most one entry.
        g_autoptr(GVariant) props = g_variant_ref_sink(self->properties(id, {name}));
        // A name the entry lacks, such as label asked of the root, gives null here.
        g_autoptr(GVariant) value = g_variant_lookup_value(props, name, nullptr);
        if (value == nullptr) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "menu item %d has no property %s", id, name);
            return;
        }
        // (v) boxes the value and takes its own reference; g_autoptr drops ours.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        return;
    }
    if (method == "Event") {
        std::int32_t id = 0;
        const char* event = nullptr;
        // The nullptr targets skip the data and timestamp. event points into params, which lasts
        // through this call.
        g_variant_get(params, "(i&svu)", &id, &event, nullptr, nullptr);
        if (id != 0 && !self->is_item(id))
            return unknown_id(id);
        const bool clicked = std::string_view(event) == "clicked";
        // The reply goes out before clicked runs, so the handler cannot delay it. A click on the
        // root is acknowledged but does nothing.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (clicked && id != 0)
            self->clicked(id);
        return;
    }
    if (method == "EventGroup") {
        g_autoptr(GVariant) events = nullptr;
        g_variant_get(params, "(@a(isvu))", &events);
        // Clicks are collected and run only after the reply, as in Event. Unknown ids go back in
        // idErrors rather than failing the whole group.
        std::vector<std::int32_t> clicked;
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        GVariantIter iter;
        std::int32_t id = 0;
        const char* event = nullptr;
        g_variant_iter_init(&iter, events);
        // Example: with two items, events for id 1 "clicked" and id 9 reply idErrors [9], then
        // click item 1.
        while (g_variant_iter_next(&iter, "(i&svu)", &id, &event, nullptr, nullptr)) {
            if (id != 0 && !self->is_item(id))
                g_variant_builder_add(&errors, "i", id);
            else if (id != 0 && std::string_view(event) == "clicked")
                clicked.push_back(id);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
        for (std::int32_t item : clicked)
            self->clicked(item);
        return;
    }
    if (method == "AboutToShow") {
        // Items are fixed before showing, so this always answers that no update is needed.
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
        // updatesNeeded is always empty. idErrors lists the asked ids that are neither the root
        // nor an item.
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(@ai@ai)",
                                                            g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                                            g_variant_builder_end(&errors)));
        return;
    }
    // Any method name not handled above gets UnknownMethod.
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                          method_name);
}

// Called after the reply went out, so a slow handler keeps no host waiting.
void DbusMenu::clicked(std::int32_t id)
{
    // id must pass is_item. The item's string id is copied before the handler runs, and the
    // handler is passed to run_tray_handler under the "menu" label.
    const std::string item_id = items_[std::size_t(id) - 1].id;
    run_tray_handler("menu", [&] { on_click_(item_id); });
}

// For each wanted text, the first item with the same id and a different text gets the new text,
// and a label update is recorded under that item's number. Unknown ids and unchanged texts add
// nothing. With no changes, nothing is emitted and revision_ stays the same. Example: renaming
// item 2 from "Quit" to "Exit" records (2, {label: "Exit"}).
void DbusMenu::rename(std::span<const TrayItem> texts)
{
    GVariantBuilder updated;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    for (const TrayItem& wanted_text : texts) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            TrayItem& item = items_[i];
            if (item.id != wanted_text.id || item.text == wanted_text.text)
                continue;
            item.text = wanted_text.text;
            GVariantBuilder props;
            g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(menu_label(item.text).c_str()));
            g_variant_builder_add(&updated, "(i@a{sv})", std::int32_t(i + 1), g_variant_builder_end(&props));
            break;
        }
    }
    // ref_sink makes the array ours, so its size can be checked and it can still go into the
    // signal; the @ format later takes its own reference.
    g_autoptr(GVariant) changes = g_variant_ref_sink(g_variant_builder_end(&updated));
    if (g_variant_n_children(changes) == 0)
        return;
    // The revision rises even when not exported, so a later GetLayout reports the new one.
    const std::uint32_t revision = ++revision_;
    if (connection_ == nullptr)
        return;
    // removedProps is always sent as an empty array.
    g_dbus_connection_emit_signal(
        connection_, nullptr, kDbusMenuPath, kMenuInterface, "ItemsPropertiesUpdated",
        g_variant_new("(@a(ia{sv})@a(ia(s)))", changes, g_variant_new_array(G_VARIANT_TYPE("(ia(s))"), nullptr, 0)),
        nullptr);
    // Parent 0 names the root, under the revision just taken.
    g_dbus_connection_emit_signal(connection_, nullptr, kDbusMenuPath, kMenuInterface, "LayoutUpdated",
                                  g_variant_new("(ui)", revision, 0), nullptr);
}

} // namespace vx
