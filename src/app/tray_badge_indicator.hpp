#pragma once

#include <memory>
#include <string_view>

#include "app/desktop_tray.hpp"
#include "domain/badge_indicator.hpp"
#include "platform/shell/shell.hpp"

namespace brinkel {

inline constexpr std::string_view pr_count_changed_event = "pr-count-changed";

// Shows a count as the tray's title and tooltip, as the overlay and launcher count of the
// program, and tells every window with `pr-count-changed`. The desktop's part runs on the
// shell's loop; the event goes out at once.
class TrayBadgeIndicator final : public BadgeIndicator {
public:
    TrayBadgeIndicator(platform::Shell& shell, std::shared_ptr<TrayPreferences> tray)
        : shell_(shell), tray_(std::move(tray))
    {
    }

    Status show_count(std::uint32_t count) override;

private:
    platform::Shell& shell_;
    std::shared_ptr<TrayPreferences> tray_;
};

// The tray and badge part of `show_count`, on the loop thread.
void show_count_on_desktop(platform::Shell& shell, TrayPreferences const& tray, std::uint32_t count);

} // namespace brinkel
