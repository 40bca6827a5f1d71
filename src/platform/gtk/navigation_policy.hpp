#pragma once

#include <string_view>

namespace brinkel::platform {

enum class NavigationKind {
    link_click, // in the same view
    new_window, // a link with a target, or window.open
    other,      // reload, form, script, history
};

struct NavigationRequest {
    std::string_view uri;
    NavigationKind kind;
    bool user_link_click; // a primary-button click on a link, made by the user
    bool control_or_shift;
    bool meta_or_alt;
    std::string_view window_label;
};

enum class NavigationVerdict {
    load,              // an address of the application's own origin, in the same view
    refuse,
    open_in_browser,   // refused here, and opened by the desktop's default handler instead
};

// Pages never leave brinkel://app. A primary-button link click that asks for a new window
// (target, Control or Shift; not Meta or Alt) opens in the default browser when the window may
// call the opener and the address is one of its schemes.
NavigationVerdict decide_navigation(NavigationRequest const& request);

// brinkel://app, with or without a path.
bool is_application_address(std::string_view uri);

} // namespace brinkel::platform
