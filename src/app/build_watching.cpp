/*
 * Turns poll results into what the user sees: desktop notifications with a title in the chosen
 * language, and JSON events for the windows. For a notification that has a name, notify picks the
 * catalog key by kind, reads the text for the current locale and fills in the name before calling
 * the notifier. The emitter is independent of that path and only serialises a build and sends it
 * through the app handle.
 */
#include "app/build_watching.hpp"

#include "app/app_setup.hpp"
#include "application/commands/payloads/build_payloads.hpp"
#include "infrastructure/localization/backend_text.hpp"
#include "support/diagnostics.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

using localization::BackendTextKey;

BackendTextKey text_key_of(BuildNotificationKind kind)
{
    switch (kind) {
    case BuildNotificationKind::started: return BackendTextKey::notification_started;
    case BuildNotificationKind::succeeded: return BackendTextKey::notification_succeeded;
    case BuildNotificationKind::failed: return BackendTextKey::notification_failed;
    case BuildNotificationKind::partial: return BackendTextKey::notification_partial;
    case BuildNotificationKind::canceled: return BackendTextKey::notification_canceled;
    case BuildNotificationKind::completed: return BackendTextKey::notification_completed;
    }
    // Reached only by a value outside the listed kinds. Without a default label the compiler can
    // warn when a new kind has no case.
    return BackendTextKey::notification_completed;
}

} // namespace

std::string fill_name_placeholder(std::string_view text, std::string_view name)
{
    constexpr std::string_view placeholder = "{name}";
    std::string out;
    for (;;) {
        auto const at = text.find(placeholder);
        // With no placeholder left, at is npos and substr takes the whole rest, so the tail is
        // copied before the return.
        out += text.substr(0, at);
        if (at == std::string_view::npos)
            return out;
        out += name;
        text.remove_prefix(at + placeholder.size());
    }
}

Status DesktopBuildNotifier::notify(BuildNotification notification)
{
    std::string title = notification.title;
    if (notification.name) {
        // The locale is read for each notification, so a language change applies from the next
        // one.
        auto const text = localization::i18n_backend_text(preferences_->personalization().locale,
                                                          text_key_of(notification.kind));
        title = fill_name_placeholder(text, *notification.name);
    }
    auto shown = notifier_->show_notification(title, notification.body);
    if (!shown) {
        // exchange sets the flag and returns its old value in one step, so of several threads
        // failing together just one warns. A later success does not reset it.
        if (!warned_.exchange(true))
            diag_warn(setup_target, "데스크톱 알림을 표시할 수 없습니다", {{"error", app_error_message(shown.error())}});
        return std::unexpected(AppError::internal(std::string(app_error_message(shown.error()))));
    }
    return {};
}

void AppBuildStatusEmitter::emit(Build const& build)
{
    (void)app_.emit_to_all(build_status_changed_event, json::write_json(commands::build_dto_from_build(build)));
}

} // namespace brinkel
