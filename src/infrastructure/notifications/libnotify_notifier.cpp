/*
 * Sends notifications through libnotify, whose initialisation is shared by the whole process.
 * Creation makes sure the library is started; each call then asks the server for its abilities,
 * prepares the body to suit, shows the notification and turns a GLib error into a Status.
 */
#include "infrastructure/notifications/libnotify_notifier.hpp"

#include <libnotify/notify.h>

#include "infrastructure/notifications/notification_markup.hpp"
#include "support/desktop_identity.hpp"

namespace brinkel::notifications {

namespace {

// Asked per notification, as the service itself is: one that starts later may read markup.
bool server_reads_body_markup()
{
    // The list and its strings belong to the caller. It is null when the server gives no answer;
    // the loop is then skipped and the body goes out unescaped.
    GList* capabilities = notify_get_server_caps();
    bool reads_markup = false;
    for (GList* capability = capabilities; capability != nullptr; capability = capability->next)
        reads_markup = reads_markup || g_strcmp0(static_cast<char const*>(capability->data), "body-markup") == 0;
    g_list_free_full(capabilities, g_free);
    return reads_markup;
}

} // namespace

Result<std::shared_ptr<LibnotifyNotifier>> LibnotifyNotifier::create(std::string const& app_name)
{
    // A second notifier reuses the library as already started, and its app_name then has no
    // effect.
    if (!notify_is_initted() && !notify_init(app_name.c_str()))
        return std::unexpected(AppError::internal("libnotify could not start"));
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<LibnotifyNotifier>(new LibnotifyNotifier());
}

LibnotifyNotifier::~LibnotifyNotifier() = default;

Status LibnotifyNotifier::show_notification(std::string_view title, std::string_view body)
{
    // The C interface needs terminated strings, which a string_view does not promise.
    std::string const title_text(title);
    std::string const body_text = server_reads_body_markup() ? escape_body_markup(body) : std::string(body);
    NotifyNotification* notification = notify_notification_new(title_text.c_str(), body_text.c_str(), nullptr);
    if (notification == nullptr)
        return std::unexpected(AppError::internal("libnotify made no notification"));
    // The desktop shows the installed program's name and icon beside it.
    std::string const entry(desktop_id);
    // The new variant is a floating reference that the notification takes over, so it is not
    // released here.
    notify_notification_set_hint(notification, "desktop-entry", g_variant_new_string(entry.c_str()));
    GError* error = nullptr;
    gboolean const shown = notify_notification_show(notification, &error);
    // Released before the result is examined, so both outcomes free it; the error is a separate
    // object and stays readable.
    g_object_unref(notification);
    if (!shown) {
        // The message is copied because freeing the error frees it too.
        std::string cause = error != nullptr ? error->message : "the notification was not shown";
        if (error != nullptr)
            g_error_free(error);
        return std::unexpected(AppError::internal(std::move(cause)));
    }
    return {};
}

} // namespace brinkel::notifications
