/*
 * Broadcasts the program's count as one D-Bus signal on the session bus, blocking while it
 * connects. Nothing is kept between calls: the connection reference is taken and dropped each
 * time, and a GLib error is turned into the returned error's text before it is freed.
 */
#include "platform/gtk/launcher_entry.hpp"

#include <string>

#include <fmt/format.h>
#include <gio/gio.h>

namespace brinkel::platform {

namespace {

constexpr char const* launcher_path = "/com/talmerc/brinkel/LauncherEntry";
constexpr char const* launcher_interface = "com.canonical.Unity.LauncherEntry";

} // namespace

Status send_launcher_count(std::uint32_t count)
{
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (connection == nullptr) {
        std::string text = error != nullptr ? error->message : "no session bus";
        if (error != nullptr)
            g_error_free(error);
        return std::unexpected(AppError::internal(std::move(text)));
    }
    std::string const app_uri = fmt::format("application://{}.desktop", desktop_id);
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count));
    // A count of 3 is sent with the number shown; a count of 0 is sent too, so that the launcher
    // hides the old number.
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count > 0));
    // The new variant is floating and is consumed by the call, builder contents included. Success
    // means the signal was queued, not that a launcher was listening.
    gboolean const sent = g_dbus_connection_emit_signal(connection, nullptr, launcher_path, launcher_interface,
                                                        "Update", g_variant_new("(sa{sv})", app_uri.c_str(), &properties),
                                                        &error);
    g_object_unref(connection);
    if (!sent) {
        std::string text = error != nullptr ? error->message : "the launcher count was not sent";
        if (error != nullptr)
            g_error_free(error);
        return std::unexpected(AppError::internal(std::move(text)));
    }
    return {};
}

} // namespace brinkel::platform
