#pragma once

// Build watching as the program runs it: notifications through the desktop's service in the
// user's language, events to every window, and the poll loop started over both.

#include <atomic>
#include <memory>

#include "application/usecase/app_handle.hpp"
#include "domain/notifier.hpp"
#include "domain/preferences_store.hpp"
#include "polling/build_notification.hpp"

namespace brinkel {

inline constexpr std::string_view build_status_changed_event = "build-status-changed";

// The title from the catalogs in the chosen language, "{name}" filled in (the name is not
// searched again); a notification without a name keeps its own title. With no notification
// service the first failure is a warning and the rest are quiet.
class DesktopBuildNotifier final : public BuildNotifier {
public:
    DesktopBuildNotifier(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<Notifier> notifier)
        : preferences_(std::move(preferences)), notifier_(std::move(notifier))
    {
    }

    Status notify(BuildNotification notification) override;

private:
    std::shared_ptr<PreferencesStore> preferences_;
    std::shared_ptr<Notifier> notifier_;
    std::atomic<bool> warned_{false};
};

// Each changed build as its BuildDto to every window.
class AppBuildStatusEmitter final : public BuildStatusEmitter {
public:
    explicit AppBuildStatusEmitter(AppHandle& app) : app_(app) { }
    void emit(Build const& build) override;

private:
    AppHandle& app_;
};

// "{name}" of `text` replaced by `name` everywhere.
std::string fill_name_placeholder(std::string_view text, std::string_view name);

} // namespace brinkel
