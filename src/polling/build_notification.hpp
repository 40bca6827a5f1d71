#pragma once

// What build watching tells the user (a desktop notification) and the open views (the
// `build-status-changed` event), behind small interfaces so that detection and the loop
// run without a window system.

#include <cstdint>
#include <optional>
#include <string>

#include "domain/build.hpp"
#include "support/result.hpp"

namespace brinkel {

// Selects the localized title: one of the notification texts of the catalogs.
enum class BuildNotificationKind : std::uint8_t { started, succeeded, failed, partial, canceled, completed };

struct BuildNotification {
    std::string title; // the Korean default, shown only without a name
    std::string body;
    BuildNotificationKind kind = BuildNotificationKind::completed;
    std::optional<std::string> name; // fills "{name}" of the localized title

    bool operator==(BuildNotification const&) const = default;
};

// A start for a running build, else a completion chosen by the result.
BuildNotification build_notification_from_build(Build const& build);

class BuildNotifier {
public:
    virtual ~BuildNotifier() = default;
    virtual Status notify(BuildNotification notification) = 0;
};

// Delivery failures stay inside: the loop cannot act on them.
class BuildStatusEmitter {
public:
    virtual ~BuildStatusEmitter() = default;
    virtual void emit(Build const& build) = 0;
};

} // namespace brinkel
