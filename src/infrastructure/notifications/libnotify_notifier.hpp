#pragma once

#include <memory>
#include <string>

#include "domain/notifier.hpp"

namespace brinkel::notifications {

// Desktop notifications through the freedesktop notification service on the session bus.
// Whether a service runs is found out per notification, so one that starts later serves.
class LibnotifyNotifier final : public Notifier {
public:
    static Result<std::shared_ptr<LibnotifyNotifier>> create(std::string const& app_name);
    ~LibnotifyNotifier() override;

    Status show_notification(std::string_view title, std::string_view body) override;

private:
    LibnotifyNotifier() = default;
};

} // namespace brinkel::notifications
