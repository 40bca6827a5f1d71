#pragma once

#include <atomic>
#include <memory>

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
    void restart_program() override;
    // Asked by the program once its event loop has ended.
    bool restart_requested() const { return restart_requested_.load(); }

private:
    platform::Shell& shell_;
    std::shared_ptr<auth::UrlOpener> opener_;
    std::atomic<bool> restart_requested_{false};
};

platform::ShellTheme shell_theme_of(ThemePreference theme);

} // namespace brinkel
