/*
 * Asks shells for optional capabilities and compares the answers with fixed texts. A shell that
 * has the capability hands back a reference to it, and one without it answers an internal error
 * whose text names what is missing. The first test reads that error directly through refusal();
 * the second sends window commands through route_ipc_call, where the same text must come back to
 * the caller as the failed reply.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/shell/ipc_router.hpp"
#include "platform/shell/loopback_shell.hpp"
#include "platform/shell/window_host.hpp"
#include "platform/shell/window_theme.hpp"
#include "tests/platform/shell/core_only_shell.hpp"
#include "tests/platform/shell/fake_pages.hpp"

namespace brinkel::platform {
namespace {

// The text a shell answers for a capability it does not have, or none when it has it.
template <class Capability>
std::optional<std::string> refusal(Shell& shell)
{
    auto reached = shell.capability<Capability>();
    if (reached)
        return std::nullopt;
    // A wrong kind fails the test without ending the function, so the text is still returned and
    // compared by the caller.
    EXPECT_EQ(reached.error().kind(), AppErrorKind::internal);
    return std::string(reached.error().text());
}

TEST(ShellCapabilities, EachShellOffersOnlyWhatItCanDo)
{
    FakePages pages;
    auto loopback = LoopbackShell::create(LoopbackOptions{}, ShellHandlers{}, pages);
    ASSERT_TRUE(loopback.has_value());
    CoreOnlyShell core;
    struct Row {
        char const* name;
        Shell& shell;
        std::optional<std::string> window_host;
        std::optional<std::string> window_theme;
    };
    // The loopback shell is unwrapped twice, first from its result and then from its owning
    // pointer. Rows hold references, so both shells must outlive the table.
    Row const rows[] = {
        {"loopback", **loopback, std::nullopt, "the window theme is not available in this shell"},
        {"core only", core, "the window host is not available in this shell",
         "the window theme is not available in this shell"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(refusal<WindowHost>(row.shell), row.window_host);
        EXPECT_EQ(refusal<WindowTheme>(row.shell), row.window_theme);
    }
    // What is reached is the shell itself, not a copy.
    auto windows = (*loopback)->capability<WindowHost>();
    ASSERT_TRUE(windows.has_value());
    ASSERT_TRUE(windows->get().create_window(tray_window_label).has_value());
    EXPECT_TRUE((*loopback)->window_exists(tray_window_label));
}

TEST(ShellCapabilities, WindowBuiltInsOfAShellWithoutWindowsAreRefusedByName)
{
    CoreOnlyShell core;
    struct Row {
        char const* command;
        nlohmann::json answer;
    };
    Row const rows[] = {
        {"plugin:window|show", "the window host is not available in this shell"},
        {"plugin:window|hide", "the window host is not available in this shell"},
        {"plugin:window|set_focus", "the window host is not available in this shell"},
        {"plugin:event|listen", nullptr},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.command);
        std::optional<IpcReply> reply;
        route_ipc_call(IpcCall{row.command, nlohmann::json::object(), std::string(main_window_label),
                               [&reply](IpcReply answered) { reply = std::move(answered); }},
                       ShellHandlers{}, core);
        // The reply must be there once route_ipc_call returns, because the callback writes to this
        // iteration's local variable.
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->ok, row.answer.is_null());
        // A null answer marks the one command that succeeds without a window host, and its JSON
        // text must parse to null.
        EXPECT_EQ(nlohmann::json::parse(reply->json), row.answer);
    }
}

} // namespace
} // namespace brinkel::platform
