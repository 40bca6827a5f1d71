#pragma once

#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "application/usecase/app_handle.hpp"
#include "infrastructure/auth/entra_pkce/url_opener.hpp"
#include "platform/shell/shell.hpp"
#include "platform/shell/window_theme.hpp"

namespace brinkel {

// The commands' view of the running application, over its desktop shell. Safe to call from
// any thread: window work is handed to the shell's loop.
class ShellAppHandle final : public AppHandle {
public:
    ShellAppHandle(platform::Shell& shell, std::shared_ptr<auth::UrlOpener> opener)
        : shell_(shell), opener_(std::move(opener))
    {
    }

    Status emit_to_all(std::string_view event_name, std::string json_text) override;
    Status set_theme(ThemePreference theme) override;
    Status open_url(std::string_view url) override;
    Status write_clipboard_text(std::string_view text) override;
    void raise_main_window_from_tray() override;
    void quit_app() override;

    platform::Shell& shell() const { return shell_; }
    // The back end's own listener of one of its events, called on the loop thread after the
    // event went to the windows; the payload is not passed on.
    void listen(std::string_view event_name, std::function<void()> listener);
    void restart_program() override;
    // Asked by the program once its event loop has ended.
    bool restart_requested() const { return restart_requested_.load(); }

private:
    struct Listener {
        std::string event_name;
        std::function<void()> call;
    };

    platform::Shell& shell_;
    std::shared_ptr<auth::UrlOpener> opener_;
    std::mutex listeners_lock_;
    std::vector<Listener> listeners_;
    std::atomic<bool> restart_requested_{false};
};

platform::ShellTheme shell_theme_of(ThemePreference theme);

} // namespace brinkel
