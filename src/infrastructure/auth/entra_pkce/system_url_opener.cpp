/*
 * Opens a web address in the desktop's default handler through GIO. Addresses that are not http or
 * https are refused before GIO is called, and every failure ends in the same error.
 */
#include "infrastructure/auth/entra_pkce/system_url_opener.hpp"

#include <string>

#include <gio/gio.h>

#include "infrastructure/auth/entra_pkce/entra_diagnostics.hpp"
#include "support/ascii_case.hpp"
#include "support/diagnostics.hpp"
#include "support/own_environment.hpp"

namespace brinkel::auth {
namespace {

bool has_web_scheme(std::string_view url)
{
    return starts_with_ignoring_ascii_case(url, "https://") || starts_with_ignoring_ascii_case(url, "http://");
}

Status browser_open_failed()
{
    // The platform's reason is left out: it may quote the address, which carries the state.
    diag_warn(entra_pkce_target, "기본 브라우저 실행 실패");
    return std::unexpected(AppError(AppErrorKind::auth_browser_open_failed));
}

} // namespace

Status SystemUrlOpener::open_url(std::string_view url)
{
    // A NUL would end the C string early, so a shortened address would be opened.
    if (!has_web_scheme(url) || url.find('\0') != std::string_view::npos)
        return browser_open_failed();
    std::string const address(url);
    GError* error = nullptr;
    GAppLaunchContext* context = g_app_launch_context_new();
    // Removed from the launch context only, so the browser does not inherit these variables while
    // this process keeps them.
    for (auto const& name : own_environment_names())
        g_app_launch_context_unsetenv(context, name.c_str());
    gboolean const launched = g_app_info_launch_default_for_uri(address.c_str(), context, &error);
    g_object_unref(context);
    // GLib hands the error over to the caller, so it is freed here even though its text goes
    // unused.
    if (error != nullptr)
        g_error_free(error);
    if (!launched)
        return browser_open_failed();
    return {};
}

} // namespace brinkel::auth
