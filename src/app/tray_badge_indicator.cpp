/*
 * Spreads one count over the tray's texts, the tray overlay, the launcher badge and the front
 * end's event. `show_count` stores the count, posts the desktop work to the shell's loop and emits
 * the event without waiting for that work. Desktop failures are dropped or logged there, so
 * `show_count` succeeds whatever the desktop does.
 */
#include "app/tray_badge_indicator.hpp"

#include <string>

#include "app/tray_texts.hpp"
#include "application/commands/payloads/tray_payloads.hpp"
#include "domain/badge_icon.hpp"
#include "platform/shell/tray_host.hpp"
#include "platform/shell/window_geometry.hpp"
#include "support/diagnostics.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

constexpr std::string_view badge_target = "brinkel_lib::tray";

Status show_badge(platform::Shell& shell, std::uint32_t count)
{
    // Without a tray host this returns the error at once, so the launcher count is not tried
    // either.
    platform::TrayHost& host = TRY(shell.capability<platform::TrayHost>());
    if (count == 0) {
        TRY(host.set_tray_overlay({}, 0));
    } else {
        // The flag turns true from 10 on: 9 passes (false, 9), 10 passes (true, 10).
        auto const bitmap = render_badge_icon(count > 9, count);
        TRY(host.set_tray_overlay(bitmap, badge_icon_side));
    }
    // Where the desktop keeps no launcher entries, the overlay still shows the count.
    if (auto launcher = shell.capability<platform::LauncherBadge>())
        TRY(launcher->get().set_launcher_count(count));
    return {};
}

bool main_window_exists(platform::Shell& shell)
{
    auto geometry = shell.capability<platform::WindowGeometry>();
    return geometry && geometry->get().window_exists(platform::main_window_label);
}

} // namespace

void show_count_on_desktop(platform::Shell& shell, TrayPreferences const& tray, std::uint32_t count)
{
    if (auto host = shell.capability<platform::TrayHost>(); host && host->get().tray_exists()) {
        (void)host->get().set_tray_title(count > 0 ? std::to_string(count) : std::string());
        (void)host->get().set_tray_tooltip(tray_tooltip_text(*tray.preferences, count));
    }
    // The tray texts above are already updated by now; without a main window just the overlay and
    // launcher count are skipped.
    if (!main_window_exists(shell))
        return;
    if (auto shown = show_badge(shell, count); !shown)
        diag_warn(badge_target, "작업 표시줄 배지 갱신 실패",
                  {{"error", app_error_message(shown.error())}, {"count", std::to_string(count)}});
}

Status TrayBadgeIndicator::show_count(std::uint32_t count)
{
    tray_->last_count.store(count);
    // The task shares ownership of the tray preferences, so it may run after this indicator is
    // gone; the shell is held by reference and must outlive it.
    shell_.post([&shell = shell_, tray = tray_, count] { show_count_on_desktop(shell, *tray, count); });
    shell_.emit(pr_count_changed_event, json::write_json(commands::PrCountPayload{count}));
    return {};
}

} // namespace brinkel
