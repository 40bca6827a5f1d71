/*
 * Sorts each navigation into loading in the view, handing over to the browser or refusing, from
 * the request alone and with refusal as the fallback.
 */
#include "platform/gtk/navigation_policy.hpp"

#include "platform/shell/command_permissions.hpp"
#include "platform/shell/page_source.hpp"

namespace brinkel::platform {

namespace {

constexpr std::string_view opener_command = "plugin:opener|open_url";

} // namespace

bool is_application_address(std::string_view uri)
{
    if (!uri.starts_with(gtk_page_origin_text))
        return false;
    auto rest = uri.substr(gtk_page_origin_text.size());
    // "brinkel://app.evil" or "brinkel://app@host" must not pass for the origin.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NavigationVerdict decide_navigation(NavigationRequest const& request)
{
    // This comes before the modifier keys are looked at, so a Control-click of kind link_click on
    // an application address loads in the same view. A new window never loads here, even for an
    // application address.
    if (request.kind != NavigationKind::new_window && is_application_address(request.uri))
        return NavigationVerdict::load;
    bool const asks_for_browser = request.user_link_click && !request.meta_or_alt
        && (request.kind == NavigationKind::new_window || request.control_or_shift);
    if (asks_for_browser && builtin_command_allowed(opener_command, request.window_label)
        && opener_url_allowed(request.uri))
        return NavigationVerdict::open_in_browser;
    return NavigationVerdict::refuse;
}

} // namespace brinkel::platform
