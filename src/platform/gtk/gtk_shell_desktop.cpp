// The GTK shell's desktop capabilities: the tray item, the launcher count, global shortcuts
// and the windows' places on the screen.

#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <gtk/gtk.h>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/gtk_shell_window.hpp"
#include "platform/gtk/launcher_entry.hpp"
#include "platform/gtk/program_icon.hpp"
#include "platform/gtk/status_notifier_item.hpp"
#include "platform/gtk/x11_hot_keys.hpp"

namespace brinkel::platform {

namespace {

// Long enough for the click that took the focus away to arrive, short enough that a second
// click is taken as one.
constexpr std::int64_t blur_grace_microseconds = 300'000;
constexpr int tray_icon_side = 64;

AppError missing_window(std::string_view label) { return AppError::internal(fmt::format("window `{}` does not exist", label)); }

AppError no_tray() { return AppError::internal("the tray item does not exist"); }

// Scales the monitor's work area, which leaves out panels and docks, from GTK's logical pixels to
// physical ones. A work area of 1920 by 1040 at scale 2 comes out as 3840 by 2080, with the scale
// beside it so that callers can convert back.
MonitorArea physical_area(GdkMonitor* monitor)
{
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    double const scale = gdk_monitor_get_scale_factor(monitor);
    return {{area.x * scale, area.y * scale, area.width * scale, area.height * scale}, scale};
}

// A plain function pointer for the key grab's callback; data is the address of the HotKey's
// pressed member that register_hotkey passed along.
void hot_key_pressed(void* data) { static_cast<std::function<void()>*>(data)->operator()(); }

} // namespace

// The icon is converted to a pixmap even when a themed name is found, so the item gets both. A
// failure at any step returns before tray_ is assigned, which leaves an item made earlier in
// place.
Status GtkShell::create_tray(TrayIconSettings settings, TrayHandlers handlers)
{
    GdkPixbuf* picture = load_program_icon(pages_);
    if (picture == nullptr)
        return std::unexpected(AppError::internal("the program has no icon"));
    auto pixmap = argb_pixmap_from_pixbuf(picture, tray_icon_side);
    g_object_unref(picture);
    // Hosts prefer a themed icon; an installed program has one under its desktop id.
    std::string const themed(desktop_id);
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    std::string icon_name = theme != nullptr && gtk_icon_theme_has_icon(theme, themed.c_str()) ? themed : "";
    tray_ = TRY(StatusNotifierItem::create(std::move(settings), std::move(handlers), std::move(icon_name),
                                           std::move(pixmap)));
    return {};
}

bool GtkShell::tray_exists() const { return tray_ != nullptr; }

Status GtkShell::set_tray_title(std::string_view title)
{
    if (!tray_)
        return std::unexpected(no_tray());
    tray_->set_title(title);
    return {};
}

Status GtkShell::set_tray_tooltip(std::string_view tooltip)
{
    if (!tray_)
        return std::unexpected(no_tray());
    tray_->set_tooltip(tooltip);
    return {};
}

Status GtkShell::set_tray_menu_text(std::string_view item_id, std::string_view text)
{
    if (!tray_)
        return std::unexpected(no_tray());
    return tray_->set_menu_text(item_id, text);
}

Status GtkShell::set_tray_overlay(std::span<std::uint8_t const> rgba, int side)
{
    if (!tray_)
        return std::unexpected(no_tray());
    // Pixels come as four bytes each, so a side of 16 needs exactly 1024 bytes. An empty span, a
    // side of zero or a length that does not fit clears the overlay and still succeeds.
    if (side <= 0 || rgba.size() != static_cast<std::size_t>(side * side * 4))
        tray_->set_overlay({});
    else
        tray_->set_overlay(argb_pixmap_from_rgba(rgba, side, side));
    return {};
}

Status GtkShell::set_launcher_count(std::uint32_t count) { return send_launcher_count(count); }

Status GtkShell::register_hotkey(std::string_view accelerator, std::function<void()> pressed)
{
    // The key lives on the heap because the grab is given the address of its pressed member;
    // growing hot_keys_ moves only the pointers, so that address stays valid. When the grab does
    // not succeed, the key is destroyed on return.
    auto key = std::make_unique<HotKey>(HotKey{std::string(accelerator), std::move(pressed)});
    switch (grab_x11_hot_key(key->accelerator.c_str(), &hot_key_pressed, &key->pressed)) {
    case HotKeyGrab::grabbed:
        hot_keys_.push_back(std::move(key));
        return {};
    case HotKeyGrab::not_x11:
        return std::unexpected(AppError::internal("global shortcuts are not available on Wayland"));
    case HotKeyGrab::unknown_key:
        return std::unexpected(AppError::internal(fmt::format("`{}` names no key of this keyboard", accelerator)));
    case HotKeyGrab::taken:
        break;
    }
    return std::unexpected(AppError::internal(fmt::format("`{}` is taken by another program", accelerator)));
}

Result<bool> GtkShell::is_window_visible(std::string_view label) const
{
    Window* window = find_window(label);
    if (window == nullptr)
        return std::unexpected(missing_window(label));
    if (gtk_widget_get_visible(window->toplevel))
        return true;
    // Hidden at 5,000,000, the window still counts as visible at 5,200,000 but no longer at
    // 5,300,000. The zero test comes first because the monotonic clock may itself be below the
    // grace time soon after boot.
    return window->hidden_on_blur_at != 0
           && g_get_monotonic_time() - window->hidden_on_blur_at < blur_grace_microseconds;
}

Result<bool> GtkShell::is_window_focused(std::string_view label) const
{
    Window* window = find_window(label);
    if (window == nullptr)
        return std::unexpected(missing_window(label));
    // The X11 focus is asked about only for a visible toplevel that GTK does not report as active;
    // either answer counts as focused.
    return gtk_window_is_active(GTK_WINDOW(window->toplevel)) != FALSE
           || (gtk_widget_get_visible(window->toplevel)
               && x11_window_has_input_focus(gtk_widget_get_window(window->toplevel)));
}

Result<double> GtkShell::window_scale_factor(std::string_view label) const
{
    Window* window = find_window(label);
    if (window == nullptr)
        return std::unexpected(missing_window(label));
    // GTK gives a whole number here, so a fractional desktop scale does not show up as a fraction.
    return static_cast<double>(gtk_widget_get_scale_factor(window->toplevel));
}

std::optional<MonitorArea> GtkShell::monitor_at(double x, double y) const
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr)
        return std::nullopt;
    // GTK counts in logical pixels per monitor; the point is physical.
    for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, index);
        GdkRectangle bounds{};
        gdk_monitor_get_geometry(monitor, &bounds);
        double const scale = gdk_monitor_get_scale_factor(monitor);
        // The right and bottom edges are outside, so neighbours do not both claim the shared line:
        // with two 1920-wide monitors side by side at scale 1, x 1920 belongs to the second. The
        // full geometry is tested, so a point on a panel matches too, although the area returned
        // leaves the panel out.
        if (x >= bounds.x * scale && x < (bounds.x + bounds.width) * scale && y >= bounds.y * scale
            && y < (bounds.y + bounds.height) * scale)
            return physical_area(monitor);
    }
    return std::nullopt;
}

std::optional<MonitorArea> GtkShell::monitor_of_window(std::string_view label) const
{
    Window* window = find_window(label);
    GdkDisplay* display = gdk_display_get_default();
    if (window == nullptr || display == nullptr)
        return std::nullopt;
    GdkWindow* surface = gtk_widget_get_window(window->toplevel);
    // A toplevel that is not realized has no GdkWindow yet, so the primary monitor stands in.
    GdkMonitor* monitor = surface != nullptr ? gdk_display_get_monitor_at_window(display, surface)
                                             : gdk_display_get_primary_monitor(display);
    // A display may name no primary monitor, as on Wayland, so the first one is the last resort.
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr)
        return std::nullopt;
    return physical_area(monitor);
}

Status GtkShell::set_window_position(std::string_view label, std::int32_t x, std::int32_t y)
{
    Window* window = find_window(label);
    if (window == nullptr)
        return std::unexpected(missing_window(label));
    int const scale = std::max(1, gtk_widget_get_scale_factor(window->toplevel));
    // gtk_window_move takes logical pixels; the integer division drops the remainder, so x 301 at
    // scale 2 becomes 150.
    gtk_window_move(GTK_WINDOW(window->toplevel), x / scale, y / scale);
    return {};
}

Status GtkShell::set_window_size(std::string_view label, std::uint32_t width, std::uint32_t height)
{
    Window* window = find_window(label);
    if (window == nullptr)
        return std::unexpected(missing_window(label));
    auto const scale = static_cast<std::uint32_t>(std::max(1, gtk_widget_get_scale_factor(window->toplevel)));
    // Clamped to 1 to 32768 after scaling, which also makes the cast to int lossless. A width of
    // 800 at scale 2 gives 400, while a width of 1 divides to 0 and is raised to 1.
    int const logical_width = static_cast<int>(std::max<std::uint32_t>(1, std::min<std::uint32_t>(width / scale, 1u << 15)));
    int const logical_height = static_cast<int>(std::max<std::uint32_t>(1, std::min<std::uint32_t>(height / scale, 1u << 15)));
    // A window that is not resizable keeps the size it asks for.
    gtk_widget_set_size_request(GTK_WIDGET(window->view), logical_width, logical_height);
    gtk_window_resize(GTK_WINDOW(window->toplevel), logical_width, logical_height);
    return {};
}

} // namespace brinkel::platform
