/*
 * Checks how the app layer behaves on a shell that implements only the core interface, next to one
 * that also offers a window theme. Without the extra capability, setting a theme and emitting
 * still succeed, a clipboard write fails with a fixed text, and a close request on main is still
 * answered with keep_open.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell_app_handle.hpp"
#include "app/window_events.hpp"
#include "tests/app/recording_shell.hpp"
#include "tests/platform/shell/core_only_shell.hpp"

namespace brinkel {
namespace {

using platform::CloseAction;
using platform::WindowEvent;
using platform::WindowEventKind;

TEST(ShellCapabilityUse, TheThemeGoesToTheWindowsOnlyWhereTheShellHasAWindowTheme)
{
    RecordingShell themed;
    ShellAppHandle themed_app(themed, nullptr);
    ASSERT_TRUE(themed_app.set_theme(ThemePreference::light).has_value());
    EXPECT_EQ(themed.themes, std::vector{platform::ShellTheme::light});

    // The page applies it by itself: the setting still succeeds and nothing reaches the loop.
    platform::CoreOnlyShell bare;
    ShellAppHandle bare_app(bare, nullptr);
    EXPECT_TRUE(bare_app.set_theme(ThemePreference::dark).has_value());
    // Read before emit_to_all below, so the zero speaks for set_theme alone.
    EXPECT_EQ(bare.posted, 0);
    ASSERT_TRUE(bare_app.emit_to_all("builds-changed", "{}").has_value());
    EXPECT_EQ(bare.emitted, std::vector<std::string>{"builds-changed"});
}

TEST(ShellCapabilityUse, AShellWithoutADesktopClipboardSaysSo)
{
    platform::CoreOnlyShell bare;
    ShellAppHandle bare_app(bare, nullptr);
    auto const copied = bare_app.write_clipboard_text("https://dev.azure.com/contoso/Web/_git/web");
    ASSERT_FALSE(copied.has_value());
    EXPECT_EQ(copied.error().text(), "the clipboard is not available in this shell");
}

TEST(ShellCapabilityUse, WithoutAWindowHostClosingMainStillKeepsIt)
{
    platform::CoreOnlyShell bare;
    // With no window host there is nothing to hide main with, yet the answer is the same as when a
    // hide is refused.
    EXPECT_EQ(on_main_window_event(WindowEvent{"main", WindowEventKind::close_requested}, bare, nullptr),
              CloseAction::keep_open);
    EXPECT_EQ(on_main_window_event(WindowEvent{"tray-popover", WindowEventKind::close_requested}, bare, nullptr),
              CloseAction::close);
}

} // namespace
} // namespace brinkel
