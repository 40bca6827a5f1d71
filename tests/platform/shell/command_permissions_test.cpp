/*
 * Checks which built-in commands a window may call, given the window's label and the command's key
 * as plain strings and with no shell running. A table of pairs covers single grants, the counts
 * guard the size of the whole set behind them, and smaller tests cover the plugin: prefix, the
 * refusal text and the schemes an opened address may have.
 */
#include <string_view>

#include <gtest/gtest.h>

#include "platform/shell/command_permissions.hpp"

namespace brinkel::platform {
namespace {

TEST(CommandPermissions, GrantsFollowTheWindowTable)
{
    struct Row {
        std::string_view key;
        std::string_view window;
        bool allowed;
    };
    // Labels and keys are compared whole and with case: Main, main2 and an empty label get
    // nothing, nor does a key with an empty part such as plugin:event| or plugin:|listen.
    Row const rows[] = {
        {"plugin:event|listen", "main", true},
        {"plugin:event|listen", "tray-popover", true},
        {"plugin:event|unlisten", "tray-popover", true},
        {"plugin:window|is_focused", "tray-popover", true},
        {"plugin:app|version", "tray-popover", true},
        {"plugin:window|show", "main", true},
        {"plugin:window|hide", "main", true},
        {"plugin:window|set_focus", "main", true},
        {"plugin:window|show", "tray-popover", false},
        {"plugin:window|hide", "tray-popover", false},
        {"plugin:window|set_focus", "tray-popover", false},
        {"plugin:notification|notify", "main", true},
        {"plugin:notification|notify", "tray-popover", false},
        {"plugin:opener|open_url", "main", true},
        {"plugin:opener|open_url", "tray-popover", false},
        {"plugin:updater|download_and_install", "main", true},
        {"plugin:updater|check", "tray-popover", false},
        {"plugin:clipboard-manager|write_text", "main", false},
        {"plugin:global-shortcut|register", "main", false},
        {"plugin:webview|create_webview_window", "main", false},
        {"plugin:window|create", "main", false},
        {"plugin:event|listen", "Main", false},
        {"plugin:event|listen", "main2", false},
        {"plugin:event|listen", "", false},
        {"plugin:event|", "main", false},
        {"plugin:event", "main", false},
        {"plugin:|listen", "main", false},
        {"plugin:Event|listen", "main", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.key << " from " << row.window);
        EXPECT_EQ(builtin_command_allowed(row.key, row.window), row.allowed);
    }
}

TEST(CommandPermissions, MainHoldsEveryKeyAndThePopoverTheSharedOnes)
{
    // The popover holds 25 keys fewer than main, 92 against 117. A grant added or dropped changes
    // a count even where the table above has no row for it, so these numbers must move together
    // with the grants.
    EXPECT_EQ(granted_command_count("main"), 117u);
    EXPECT_EQ(granted_command_count("tray-popover"), 92u);
    EXPECT_EQ(granted_command_count("settings"), 0u);
}

TEST(CommandPermissions, OnlyPrefixedNamesAreBuiltIn)
{
    EXPECT_TRUE(is_builtin_command("plugin:window|show"));
    EXPECT_FALSE(is_builtin_command("list_pull_requests"));
    EXPECT_FALSE(is_builtin_command("Plugin:window|show"));
}

TEST(CommandPermissions, RefusalNamesTheKey)
{
    EXPECT_EQ(acl_refusal_text("plugin:window|hide"), "Command plugin:window|hide not allowed by ACL");
}

TEST(CommandPermissions, OpenerScopeAllowsFourSchemes)
{
    struct Row {
        std::string_view url;
        bool allowed;
    };
    Row const rows[] = {
        {"https://dev.azure.com/org", true}, {"http://example.com", true}, {"mailto:a@b.c", true},
        {"tel:+123", true},                  {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"HTTPS://dev.azure.com", false},    {"httpx://host", false},       {"", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(opener_url_allowed(row.url), row.allowed);
    }
}

} // namespace
} // namespace brinkel::platform
