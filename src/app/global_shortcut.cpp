/*
 * Translates the shortcut text into the toolkit's notation and registers it so that a press calls
 * toggle_main_window. Parsing comes first, and a failure at any step logs a warning and leaves the
 * program running without the shortcut.
 */
#include "app/global_shortcut.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "app/app_setup.hpp"
#include "app/desktop_tray.hpp"
#include "platform/shell/tray_host.hpp"
#include "support/ascii_case.hpp"
#include "support/diagnostics.hpp"

namespace brinkel {

namespace {

struct Modifier {
    std::string_view word;
    std::string_view toolkit;
};

// Command is the Apple key; elsewhere the same shortcut uses Control.
constexpr std::array<Modifier, 8> modifiers{{
    {"commandorcontrol", "<Ctrl>"},
    {"cmdorctrl", "<Ctrl>"},
    {"control", "<Ctrl>"},
    {"ctrl", "<Ctrl>"},
    {"shift", "<Shift>"},
    {"alt", "<Alt>"},
    {"super", "<Super>"},
    {"meta", "<Super>"},
}};

} // namespace

// Reads the text from left to right, one part per round. "CommandOrControl+Shift+V" adds "<Ctrl>",
// then "<Shift>", and the last part "V", which has no plus after it, is appended as the key and
// ends the loop.
Result<std::string> toolkit_accelerator(std::string_view shortcut)
{
    std::string accelerator;
    for (;;) {
        auto const plus = shortcut.find('+');
        auto const part = shortcut.substr(0, plus);
        // Catches an empty text, a doubled plus and a trailing one: "Ctrl+" leaves nothing after
        // the modifier is cut off. The message quotes only what is left of the text at that point.
        if (part.empty())
            return std::unexpected(AppError::internal(fmt::format("`{}` has an empty part", shortcut)));
        if (plus == std::string_view::npos) {
            // The key: a letter or digit, or a key name such as F5.
            for (char const c : part)
                if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
                    return std::unexpected(AppError::internal(fmt::format("`{}` is no key", part)));
            return accelerator + std::string(part);
        }
        // Modifiers match in any letter case because the table's words are lower case, so a new
        // entry must be lower case too. The key keeps the case it was written in.
        auto const lowered = ascii_lower(part);
        auto const modifier = std::ranges::find(modifiers, std::string_view(lowered), &Modifier::word);
        if (modifier == modifiers.end())
            return std::unexpected(AppError::internal(fmt::format("`{}` is no modifier", part)));
        accelerator += modifier->toolkit;
        shortcut.remove_prefix(plus + 1);
    }
}

void register_global_shortcut(platform::Shell& shell)
{
    auto accelerator = toolkit_accelerator(global_shortcut_text);
    if (!accelerator)
        return diag_warn(setup_target, "전역 단축키 파싱 실패", {{"error", app_error_message(accelerator.error())}});
    auto hot_keys = shell.capability<platform::GlobalHotKeys>();
    if (!hot_keys)
        return diag_warn(setup_target, "전역 단축키 플러그인 등록 실패", {{"error", app_error_message(hot_keys.error())}});
    // The toolkit reports presses only, each of exactly this shortcut.
    auto registered = hot_keys->get().register_hotkey(*accelerator, [&shell] { toggle_main_window(shell); });
    if (!registered)
        diag_warn(setup_target, "전역 단축키 등록 실패",
                  {{"error", app_error_message(registered.error())}, {"shortcut", global_shortcut_text}});
}

} // namespace brinkel
