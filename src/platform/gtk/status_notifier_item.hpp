#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/tray_host.hpp"
#include "support/result.hpp"

namespace brinkel::platform {

// A picture as the notification-area protocol sends it: ARGB, 32 bits per pixel in network
// byte order, rows from the top.
struct ArgbPixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;
};

ArgbPixmap argb_pixmap_from_rgba(std::span<std::uint8_t const> rgba, int width, int height);

// The program's icon in the desktop's notification area: a StatusNotifierItem on the session
// bus, registered with the desktop's StatusNotifierWatcher each time that name gets an owner,
// with its menu served by libdbusmenu. Lives on the GTK thread; its handlers run there.
class StatusNotifierItem {
public:
    // Fails without a session bus; without a watcher yet, the item waits for one.
    static Result<std::unique_ptr<StatusNotifierItem>> create(TrayIconSettings settings, TrayHandlers handlers,
                                                              std::string icon_name, ArgbPixmap icon);
    ~StatusNotifierItem();
    StatusNotifierItem(StatusNotifierItem const&) = delete;
    StatusNotifierItem& operator=(StatusNotifierItem const&) = delete;

    void set_title(std::string_view title);
    void set_tooltip(std::string_view tooltip);
    Status set_menu_text(std::string_view item_id, std::string_view text);
    void set_overlay(ArgbPixmap overlay);

private:
    struct Bus;
    friend struct StatusNotifierCalls;

    StatusNotifierItem(TrayIconSettings settings, TrayHandlers handlers, std::string icon_name, ArgbPixmap icon);
    Status export_on_bus();
    void emit_change(char const* signal_name);

    TrayIconSettings settings_;
    TrayHandlers handlers_;
    std::string icon_name_;
    ArgbPixmap icon_;
    ArgbPixmap overlay_;
    std::unique_ptr<Bus> bus_;
};

} // namespace brinkel::platform
