/*
 * Runs a table of navigation requests through decide_navigation and compares each verdict: load,
 * open_in_browser or refuse. A row holds a whole request, and neighbouring rows differ in few
 * fields, so a failing row points at the rule that broke. The function is called directly, with no
 * window or web view, and the rows share no state.
 */
#include "platform/gtk/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace brinkel::platform {
namespace {

TEST(NavigationPolicy, KeepsPagesOnTheApplicationOriginAndOpensOnlyAllowedLinksOutside)
{
    using enum NavigationKind;
    using enum NavigationVerdict;
    // The three flags of a request stand for a click, Control and Alt, in that order, as the rows
    // named after them show. They are set by position, so the order of the fields matters.
    struct Row {
        std::string_view name;
        NavigationRequest request;
        NavigationVerdict expected;
    };
    Row const rows[] = {
        {"the page itself", {"brinkel://app/index.html", other, false, false, false, "main"}, load},
        {"the tray page", {"brinkel://app/index.html?view=tray", other, false, false, false, "tray-popover"}, load},
        {"the bare origin", {"brinkel://app", other, false, false, false, "main"}, load},
        {"an in-app link", {"brinkel://app/settings", link_click, true, false, false, "main"}, load},
        {"a look-alike host", {"brinkel://app.example/index.html", other, false, false, false, "main"}, refuse},
        {"user info before the host", {"brinkel://app@example/", link_click, true, false, false, "main"}, refuse},
        {"a script navigation away", {"https://example.com/", other, false, false, false, "main"}, refuse},
        {"a plain link click away", {"https://example.com/", link_click, true, false, false, "main"}, refuse},
        {"a link with a target", {"https://dev.azure.com/org", new_window, true, false, false, "main"}, open_in_browser},
        {"a link with Control", {"http://example.com/", link_click, true, true, false, "main"}, open_in_browser},
        {"mailto with a target", {"mailto:a@example.com", new_window, true, false, false, "main"}, open_in_browser},
        {"tel with a target", {"tel:+123", new_window, true, false, false, "main"}, open_in_browser},
        {"Alt held", {"https://example.com/", new_window, true, false, true, "main"}, refuse},
        {"window.open without a click", {"https://example.com/", new_window, false, false, false, "main"}, refuse},
        {"a file address", {"file:///etc/passwd", new_window, true, false, false, "main"}, refuse},
        {"a script address", {"javascript:alert(1)", new_window, true, false, false, "main"}, refuse},
        {"an in-app target link", {"brinkel://app/other", new_window, true, false, false, "main"}, refuse},
        {"the tray may not open links", {"https://example.com/", new_window, true, false, false, "tray-popover"}, refuse},
        {"an unknown window", {"https://example.com/", new_window, true, false, false, "Main"}, refuse},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decide_navigation(row.request), row.expected);
    }
}

} // namespace
} // namespace brinkel::platform
