/*
 * Drives the tray, its popover, the global shortcut and the badge against a fake desktop, without
 * a real one. The tests call the handlers that setup_tray and register_global_shortcut handed to
 * the fake, as the desktop would on a click or key press, and then compare the fake's call log and
 * window flags. The preferences object is shared between the fixture and the tray state, so a test
 * changes the language by writing to it. Handlers exist only after setup_tray has succeeded, which
 * is why the tests that click call it first.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/desktop_tray.hpp"
#include "app/global_shortcut.hpp"
#include "app/tray_badge_indicator.hpp"
#include "app/tray_texts.hpp"
#include "tests/app/fake_desktop_shell.hpp"
#include "tests/support/doubles/fixed_preferences.hpp"

namespace brinkel {
namespace {

using platform::main_window_label;
using platform::tray_window_label;

class DesktopTrayTest : public ::testing::Test {
protected:
    DesktopTrayTest()
    {
        tray->preferences = preferences;
        // The main window starts visible and focused, in that order of flags, so a first toggle
        // hides it.
        shell.windows[std::string(main_window_label)] = {true, true};
    }

    std::shared_ptr<testing::FixedPreferences> preferences = std::make_shared<testing::FixedPreferences>();
    std::shared_ptr<TrayPreferences> tray = std::make_shared<TrayPreferences>();
    FakeDesktopShell shell;
};

TEST_F(DesktopTrayTest, TooltipTexts)
{
    struct Row {
        LocalePreference locale;
        std::optional<std::string> system;
        std::uint32_t count;
        std::string tooltip;
    };
    // A chosen language wins without a system locale being set. With the system setting, ko_KR
    // gives Korean, while de_DE has no texts of its own and falls back to English.
    std::vector<Row> const rows = {
        {LocalePreference::en, std::nullopt, 3, "Brinkel \u2014 Pending reviews: 3"},
        {LocalePreference::ko, std::nullopt, 0, "Brinkel \u2014 대기 중인 리뷰 없음"},
        {LocalePreference::system, "ko_KR.UTF-8", 0, "Brinkel \u2014 대기 중인 리뷰 없음"},
        {LocalePreference::system, "de_DE.UTF-8", 0, "Brinkel \u2014 No pending reviews"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.tooltip);
        preferences->locale = row.locale;
        preferences->system = row.system;
        EXPECT_EQ(tray_tooltip_text(*preferences, row.count), row.tooltip);
    }
}

TEST_F(DesktopTrayTest, SetupBuildsTheMenuAndAFollowingLanguageChangeReTextsIt)
{
    ASSERT_TRUE(setup_tray(shell, tray));
    ASSERT_TRUE(shell.tray);
    EXPECT_EQ(shell.tray->tooltip, "Brinkel \u2014 No pending reviews");
    ASSERT_EQ(shell.tray->menu.size(), 3u);
    EXPECT_EQ(shell.tray->menu[0].id, "brinkel-open-main");
    EXPECT_EQ(shell.tray->menu[0].label, "Open main window");
    // The entry without an id is the separator between the two commands.
    EXPECT_TRUE(shell.tray->menu[1].id.empty());
    EXPECT_EQ(shell.tray->menu[2].label, "Quit");

    // refresh_tray takes the number from last_count and not from an argument, so the 4 set here
    // must turn up in the new tooltip.
    tray->last_count = 4;
    preferences->locale = LocalePreference::ko;
    refresh_tray(shell, *tray);
    EXPECT_EQ(shell.tray->menu[0].label, "메인 윈도우 열기");
    EXPECT_EQ(shell.tray->menu[2].label, "종료");
    EXPECT_EQ(shell.tray->tooltip, "Brinkel \u2014 미승인 PR 4건");
}

TEST_F(DesktopTrayTest, NoTrayHostFailsTheSetup)
{
    // The fake then answers create_tray with an error, which setup_tray has to pass on.
    shell.refuse_tray = true;
    EXPECT_FALSE(setup_tray(shell, tray));
}

TEST_F(DesktopTrayTest, MenuItems)
{
    ASSERT_TRUE(setup_tray(shell, tray));
    // Hides the window by overwriting its flags, so that no hide call is needed first.
    shell.windows[std::string(main_window_label)] = {false, false};
    shell.tray_handlers.menu_item("brinkel-open-main");
    EXPECT_TRUE(shell.windows[std::string(main_window_label)].visible);
    // An unknown id is ignored: the exit code stays empty until the quit entry sets it to 0.
    shell.tray_handlers.menu_item("something-else");
    EXPECT_FALSE(shell.exit_code);
    shell.tray_handlers.menu_item("brinkel-quit");
    EXPECT_EQ(shell.exit_code, 0);
}

TEST_F(DesktopTrayTest, ClicksTogglePlacedPopover)
{
    ASSERT_TRUE(setup_tray(shell, tray));
    // The click lies on the 1920 by 1080 monitor but below its work area, which ends at 1040. The
    // popover is 360 by 460 and centred on the click: x is 1712 - 180 = 1532, and its lower edge
    // rests on the work area: y is 1040 - 460 = 580.
    shell.tray_handlers.activate(1712, 1060);
    auto const& popover = shell.windows[std::string(tray_window_label)];
    EXPECT_TRUE(popover.visible);
    EXPECT_TRUE(popover.focused);
    // Built hidden, then placed above the bottom panel, sized, placed again, shown, focused.
    std::vector<std::string> const first{"create tray-popover", "move tray-popover 1532 580", "size tray-popover 360 460",
                                         "move tray-popover 1532 580", "show tray-popover", "focus tray-popover"};
    EXPECT_EQ(shell.calls, first);

    // The popover is visible and focused now, so the same click hides it, with no move or size
    // before that.
    shell.calls.clear();
    shell.tray_handlers.activate(1712, 1060);
    EXPECT_EQ(shell.calls, std::vector<std::string>{"hide tray-popover"});

    // Off every monitor and with none under the window: shown where it is.
    shell.calls.clear();
    // The previous click left the popover existing but hidden, so it is not created again. The
    // fake finds no monitor for a negative point or for a window, hence no move or size in the
    // log.
    shell.tray_handlers.activate(-5, -5);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"show tray-popover", "focus tray-popover"}));
}

TEST_F(DesktopTrayTest, MainWindowToggle)
{
    struct Row {
        char const* name;
        FakeDesktopShell::WindowState before;
        bool visible_after;
    };
    // Only a window that is both visible and focused is hidden; a visible one without focus must
    // stay visible.
    Row const rows[] = {
        {"shown and focused: hidden", {true, true}, false},
        {"shown behind another: brought forward", {true, false}, true},
        {"hidden: shown", {false, false}, true},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        shell.windows[std::string(main_window_label)] = row.before;
        toggle_main_window(shell);
        EXPECT_EQ(shell.windows[std::string(main_window_label)].visible, row.visible_after);
    }
}

TEST_F(DesktopTrayTest, TheShortcutIsRegisteredInTheToolkitsForm)
{
    register_global_shortcut(shell);
    // CommandOrControl becomes Ctrl in this form. Calling the stored handler below toggles the
    // main window, which began visible and focused and so ends hidden.
    ASSERT_EQ(shell.hot_keys.count("<Ctrl><Shift>V"), 1u);
    shell.hot_keys["<Ctrl><Shift>V"]();
    EXPECT_FALSE(shell.windows[std::string(main_window_label)].visible);
}

TEST(ToolkitAccelerator, Table)
{
    struct Row {
        char const* shortcut;
        char const* accelerator; // null: refused
    };
    // The refused rows are a modifier with no key after it, a modifier that is not known, and a
    // key name containing a space.
    Row const rows[] = {
        {"CommandOrControl+Shift+V", "<Ctrl><Shift>V"},
        {"Alt+F5", "<Alt>F5"},
        {"Shift+", nullptr},
        {"Hyper+V", nullptr},
        {"Ctrl+Shift+Page Up", nullptr},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.shortcut);
        auto const accelerator = toolkit_accelerator(row.shortcut);
        ASSERT_EQ(accelerator.has_value(), row.accelerator != nullptr);
        if (accelerator) {
            EXPECT_EQ(*accelerator, row.accelerator);
        }
    }
}

TEST_F(DesktopTrayTest, TheIndicatorShowsTheCountEverywhereAndTellsTheWindows)
{
    ASSERT_TRUE(setup_tray(shell, tray));
    TrayBadgeIndicator indicator(shell, tray);
    struct Row {
        std::uint32_t count;
        std::string title;
        int overlay_side;
    };
    // A count above zero puts its digits in the title and a 32-pixel overlay on the icon. Zero
    // clears both: the fake records side 0 for an empty image.
    Row const rows[] = {{3, "3", 32}, {12, "12", 32}, {0, "", 0}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.count);
        // Emptied for each row so that the comparison below sees this row's event alone. Tray and
        // launcher changes do not go into this log.
        shell.calls.clear();
        ASSERT_TRUE(indicator.show_count(row.count));
        EXPECT_EQ(tray->last_count.load(), row.count);
        EXPECT_EQ(shell.tray->title, row.title);
        EXPECT_EQ(shell.tray->tooltip, tray_tooltip_text(*preferences, row.count));
        EXPECT_EQ(shell.overlay_side, row.overlay_side);
        EXPECT_EQ(shell.launcher_counts.back(), row.count);
        EXPECT_EQ(shell.calls, std::vector<std::string>{"emit pr-count-changed {\"count\":" + std::to_string(row.count) + "}"});
    }

    // Without a main window the tray and the event still follow; the badge is left alone.
    shell.windows.clear();
    // The launcher list still ends in the last row's 0; setting the badge would have added a 5.
    ASSERT_TRUE(indicator.show_count(5));
    EXPECT_EQ(shell.tray->title, "5");
    EXPECT_EQ(shell.launcher_counts.back(), 0u);
}

} // namespace
} // namespace brinkel
