/*
 * Publishes the tray icon as an object on the shared session bus and makes it known to whichever
 * tray host is running. The factory builds the item, then exports the object, the menu and a name,
 * and last of all watches for a host, so that a host finds everything in place once it is told.
 * After that the host pulls: it reads properties out of the item's current fields, and the title,
 * tooltip and overlay setters change a field first and signal second. Clicks come back through
 * static callbacks that carry a plain pointer to the item, so the bus parts have to go before the
 * item's other fields do.
 */
#include "platform/gtk/status_notifier_item.hpp"

#include <utility>

#include <fmt/format.h>
#include <gio/gio.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include "support/diagnostics.hpp"

namespace brinkel::platform {

namespace {

constexpr char const* item_interface = "org.kde.StatusNotifierItem";
constexpr char const* item_path = "/StatusNotifierItem";
constexpr char const* menu_path = "/StatusNotifierItem/Menu";
constexpr char const* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr char const* watcher_path = "/StatusNotifierWatcher";
// Key under which a menu entry carries its own id as a libdbusmenu property: written while the
// menu is built, read back when an entry is clicked or its text is changed.
constexpr char const* menu_item_id_property = "brinkel-item-id";
constexpr int watcher_timeout_ms = 3000;
constexpr std::string_view diagnostics_target = "brinkel_gtk";

// GDBus checks calls against this text before they reach the item, which is why the method
// callback can unpack "(ii)" without testing the type first. The property callback has to return
// each value in the type declared here.
constexpr char const* item_introspection = R"xml(<node>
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

// Packs a picture as a list of (width, height, bytes). A picture without width or height gives an
// empty list, which tells the host there is none. The result is a floating reference, taken over
// by whatever it is passed to.
GVariant* pixmaps_variant(ArgbPixmap const& pixmap)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    if (pixmap.width > 0 && pixmap.height > 0) {
        // The bytes are copied into the variant, so it does not depend on the pixmap afterwards.
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1);
        // The "@ay" takes the finished byte array as it is and consumes its floating reference, so
        // it is not released here.
        g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
    }
    return g_variant_builder_end(&builder);
}

// Takes over the error and frees it once its message has been copied into the text; a null error
// is accepted and reads "unknown failure".
AppError bus_error(GError* error, std::string_view what)
{
    std::string text = fmt::format("{}: {}", what, error != nullptr ? error->message : "unknown failure");
    if (error != nullptr)
        g_error_free(error);
    return AppError::internal(std::move(text));
}

// Ends the asynchronous registration call. It is given no pointer to the item, so an answer that
// comes after the item's end touches none of its memory. A successful answer has no content of
// interest and is just released.
void registration_answered(GObject* connection, GAsyncResult* result, gpointer)
{
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    if (answer != nullptr) {
        g_variant_unref(answer);
        return;
    }
    // Ended with the item: nobody is left to tell.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_error_free(error);
        return;
    }
    diag_warn(diagnostics_target, "the tray host did not take the icon", {{"error", error->message}});
    g_error_free(error);
}

// Each owner of the watcher's name is a tray host that has not seen the item yet: the first
// one, one that starts after the program and one that comes back after the panel restarted.
void watcher_appeared(GDBusConnection* connection, char const*, char const* owner, gpointer data)
{
    // Addressed to the owner's unique name, so the call reaches the very host that appeared. The
    // item gives its connection's unique name, not the service name, so registration does not
    // depend on the service name having been acquired. The data is the cancellable held by Bus,
    // which ends calls still under way when the item goes.
    g_dbus_connection_call(connection, owner, watcher_path, watcher_name, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", g_dbus_connection_get_unique_name(connection)), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, watcher_timeout_ms, static_cast<GCancellable*>(data),
                           &registration_answered, nullptr);
}

void watcher_vanished(GDBusConnection*, char const*, gpointer)
{
    diag_info(diagnostics_target, "no tray host; the icon waits for one");
}

} // namespace

// Moves the alpha byte of each pixel from the end to the front: 10 20 30 FF becomes FF 10 20 30.
// The size is stored as given, so the caller has to pass width * height * 4 bytes. Bytes after the
// last whole pixel are not converted and stay zero.
ArgbPixmap argb_pixmap_from_rgba(std::span<std::uint8_t const> rgba, int width, int height)
{
    ArgbPixmap pixmap{width, height, {}};
    pixmap.argb.resize(rgba.size());
    for (std::size_t at = 0; at + 3 < rgba.size(); at += 4) {
        pixmap.argb[at] = rgba[at + 3];
        pixmap.argb[at + 1] = rgba[at];
        pixmap.argb[at + 2] = rgba[at + 1];
        pixmap.argb[at + 3] = rgba[at + 2];
    }
    return pixmap;
}

// What the item holds on the bus. Each part stays null or zero until the export reaches it, so the
// destructor can also undo an export that stopped halfway.
struct StatusNotifierItem::Bus {
    GDBusConnection* connection = nullptr;
    GDBusNodeInfo* introspection = nullptr;
    guint registration = 0;
    guint name_owner = 0;
    guint watcher_watch = 0;
    GCancellable* registrations = g_cancellable_new();
    DbusmenuServer* menu_server = nullptr;
    DbusmenuMenuitem* menu_root = nullptr;
    std::string service_name;

    ~Bus()
    {
        // The watch ends first so that no new registration starts, then the ones under way are
        // cancelled. The connection is released last because unregistering the object still needs
        // it.
        if (watcher_watch != 0)
            g_bus_unwatch_name(watcher_watch);
        g_cancellable_cancel(registrations);
        g_object_unref(registrations);
        if (menu_server != nullptr)
            g_object_unref(menu_server);
        if (menu_root != nullptr)
            g_object_unref(menu_root);
        if (name_owner != 0)
            g_bus_unown_name(name_owner);
        if (registration != 0 && connection != nullptr)
            g_dbus_connection_unregister_object(connection, registration);
        if (introspection != nullptr)
            g_dbus_node_info_unref(introspection);
        if (connection != nullptr)
            g_object_unref(connection);
    }
};

// The bus's calls into the item, with access to its parts.
struct StatusNotifierCalls {
    static void method(GDBusConnection*, char const*, char const*, char const*, char const* method_name,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto& item = *static_cast<StatusNotifierItem*>(data);
        // Answered before the handler runs, so the host does not wait for it. Each declared method
        // gets this empty success, also those that do nothing here.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // A left click; the menu comes from the host on a right click, the rest does nothing.
        if (g_strcmp0(method_name, "Activate") == 0 && item.handlers_.activate) {
            gint32 x = 0;
            gint32 y = 0;
            g_variant_get(parameters, "(ii)", &x, &y);
            item.handlers_.activate(x, y);
        }
    }

    // Called for each read, so the values come straight from the item's fields: a host that reads
    // Title again after NewTitle gets the new text.
    static GVariant* property(GDBusConnection*, char const*, char const*, char const*, char const* name, GError**,
                              gpointer data)
    {
        auto& item = *static_cast<StatusNotifierItem*>(data);
        std::string_view const property_name = name;
        if (property_name == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (property_name == "Id")
            return g_variant_new_string(item.settings_.id.c_str());
        if (property_name == "Title")
            return g_variant_new_string(item.settings_.title.c_str());
        // Fixed, as the item neither hides itself nor asks for attention; the attention properties
        // below are empty for the same reason.
        if (property_name == "Status")
            return g_variant_new_string("Active");
        if (property_name == "WindowId")
            return g_variant_new_int32(0);
        if (property_name == "IconName")
            return g_variant_new_string(item.icon_name_.c_str());
        if (property_name == "IconPixmap")
            return pixmaps_variant(item.icon_);
        if (property_name == "OverlayIconPixmap")
            return pixmaps_variant(item.overlay_);
        if (property_name == "AttentionIconPixmap")
            return pixmaps_variant({});
        if (property_name == "OverlayIconName" || property_name == "AttentionIconName"
            || property_name == "AttentionMovieName")
            return g_variant_new_string("");
        // The parts are an icon name, icon pictures, a heading and the text. Only the text
        // changes, through set_tooltip.
        if (property_name == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", item.icon_name_.c_str(), pixmaps_variant({}), "Brinkel",
                                 item.settings_.tooltip.c_str());
        // False tells the host that a left click should call Activate instead of opening the menu.
        if (property_name == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        if (property_name == "Menu")
            return g_variant_new_object_path(menu_path);
        // Each property in item_introspection has its case above; one added there needs a case
        // here too.
        return nullptr;
    }

    // One callback serves all entries, since the id is read back from the clicked entry itself.
    // Separators are never connected to it.
    static void menu_activated(DbusmenuMenuitem* menu_item, guint, gpointer data)
    {
        auto& item = *static_cast<StatusNotifierItem*>(data);
        char const* id = dbusmenu_menuitem_property_get(menu_item, menu_item_id_property);
        if (id != nullptr && item.handlers_.menu_item)
            item.handlers_.menu_item(id);
    }
};

// Only stores its arguments and an empty Bus; nothing is visible on the bus until export_on_bus
// runs. The overlay starts out empty.
StatusNotifierItem::StatusNotifierItem(TrayIconSettings settings, TrayHandlers handlers, std::string icon_name,
                                       ArgbPixmap icon)
    : settings_(std::move(settings)), handlers_(std::move(handlers)), icon_name_(std::move(icon_name)),
      icon_(std::move(icon)), bus_(std::make_unique<Bus>())
{
}

// Defined here, where Bus is complete. Being the last member, bus_ is destroyed first, while the
// settings and handlers that its callbacks use still exist.
StatusNotifierItem::~StatusNotifierItem() = default;

Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::create(TrayIconSettings settings, TrayHandlers handlers,
                                                                      std::string icon_name, ArgbPixmap icon)
{
    // The constructor is private, so make_unique cannot call it. The item needs its final address
    // before the export, which hands that address to the callbacks. If the export fails, the
    // pointer drops the item and Bus undoes what was done.
    std::unique_ptr<StatusNotifierItem> item(
        new StatusNotifierItem(std::move(settings), std::move(handlers), std::move(icon_name), std::move(icon)));
    TRY(item->export_on_bus());
    return item;
}

Status StatusNotifierItem::export_on_bus()
{
    GError* error = nullptr;
    // The shared connection: libdbusmenu serves the menu on it, under the same unique name.
    bus_->connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus_->connection == nullptr)
        return std::unexpected(bus_error(error, "no session bus"));

    bus_->introspection = g_dbus_node_info_new_for_xml(item_introspection, &error);
    if (bus_->introspection == nullptr)
        return std::unexpected(bus_error(error, "the item's interface"));
    static GDBusInterfaceVTable const vtable{&StatusNotifierCalls::method, &StatusNotifierCalls::property, nullptr, {}};
    // The item is passed as a bare pointer without a destroy function; the object has to be
    // unregistered before the item dies, which Bus takes care of. An id of 0 means failure.
    bus_->registration = g_dbus_connection_register_object(bus_->connection, item_path,
                                                           bus_->introspection->interfaces[0], &vtable, this, nullptr,
                                                           &error);
    if (bus_->registration == 0)
        return std::unexpected(bus_error(error, "the item's object"));

    bus_->menu_root = dbusmenu_menuitem_new();
    for (auto const& entry : settings_.menu) {
        DbusmenuMenuitem* child = dbusmenu_menuitem_new();
        // An entry with an empty id becomes a separator, with no label, id or handler.
        if (entry.id.empty()) {
            dbusmenu_menuitem_property_set(child, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
        } else {
            dbusmenu_menuitem_property_set(child, DBUSMENU_MENUITEM_PROP_LABEL, entry.label.c_str());
            dbusmenu_menuitem_property_set(child, menu_item_id_property, entry.id.c_str());
            g_signal_connect(child, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                             G_CALLBACK(StatusNotifierCalls::menu_activated), this);
        }
        dbusmenu_menuitem_child_append(bus_->menu_root, child);
        // The root keeps its own reference to the child, so ours is given up.
        g_object_unref(child);
    }
    bus_->menu_server = dbusmenu_server_new(menu_path);
    dbusmenu_server_set_root(bus_->menu_server, bus_->menu_root);

    // The name the protocol suggests; hosts also accept the unique name it is owned under.
    bus_->service_name = fmt::format("org.kde.StatusNotifierItem-{}-1", ::getpid());
    // Process 4711 asks for "org.kde.StatusNotifierItem-4711-1". No callbacks are given because
    // nothing here depends on getting the name.
    bus_->name_owner = g_bus_own_name_on_connection(bus_->connection, bus_->service_name.c_str(),
                                                    G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);

    // Also reports a host that is already running, so a host present now and one that comes later
    // are served by the same callback. The callbacks run from the main loop, after this method has
    // returned.
    bus_->watcher_watch = g_bus_watch_name_on_connection(bus_->connection, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                         &watcher_appeared, &watcher_vanished, bus_->registrations,
                                                         nullptr);
    return {};
}

// Broadcasts a signal without arguments, so it fits NewTitle but not NewStatus, which carries a
// string. The field has to be changed before the call, because the host reacts by reading the
// property again.
void StatusNotifierItem::emit_change(char const* signal_name)
{
    g_dbus_connection_emit_signal(bus_->connection, nullptr, item_path, item_interface, signal_name, nullptr, nullptr);
}

void StatusNotifierItem::set_title(std::string_view title)
{
    settings_.title = std::string(title);
    emit_change("NewTitle");
}

void StatusNotifierItem::set_tooltip(std::string_view tooltip)
{
    settings_.tooltip = std::string(tooltip);
    emit_change("NewToolTip");
}

// Finds the entry by its stored id among the root's direct children; the first match wins. No
// signal is sent from here, since libdbusmenu itself tells the host about the new label. A
// separator has no id and so matches nothing, not even an empty item_id.
Status StatusNotifierItem::set_menu_text(std::string_view item_id, std::string_view text)
{
    // Copied because a string_view need not end in a zero byte, which the C functions rely on; the
    // same goes for the label below.
    std::string const wanted(item_id);
    GList* children = dbusmenu_menuitem_get_children(bus_->menu_root);
    for (GList* child = children; child != nullptr; child = child->next) {
        auto* menu_item = static_cast<DbusmenuMenuitem*>(child->data);
        if (g_strcmp0(dbusmenu_menuitem_property_get(menu_item, menu_item_id_property), wanted.c_str()) == 0) {
            std::string const label(text);
            dbusmenu_menuitem_property_set(menu_item, DBUSMENU_MENUITEM_PROP_LABEL, label.c_str());
            return {};
        }
    }
    return std::unexpected(AppError::internal(fmt::format("the tray menu has no item `{}`", item_id)));
}

// An empty pixmap takes the overlay away, as the property then reads as an empty list.
void StatusNotifierItem::set_overlay(ArgbPixmap overlay)
{
    overlay_ = std::move(overlay);
    emit_change("NewOverlayIcon");
}

} // namespace brinkel::platform
