/*
 * Plays the browser's part in sign-in tests. ScriptedBrowser records each address it is given and
 * runs a scripted visit on another thread, so open_url can return while the visit talks to the
 * loopback listener. The visits take the port from the redirect address, deliver the callback
 * request there and bring back what the listener answered, which shown() hands to the test.
 */
#include "tests/infrastructure/entra/browser_stand_ins.hpp"

#include <cstdlib>

#include <gtest/gtest.h>
#include <httplib.h>

#include "infrastructure/auth/entra_pkce/form_decoding.hpp"
#include "tests/infrastructure/entra/entra_test_support.hpp"

namespace brinkel::auth::testing {

std::string AuthorizeAddress::value(std::string_view key) const
{
    // The first pair with the name wins. A missing name gives an empty text, the same as a name
    // without a value.
    for (auto const& [name, value] : query)
        if (name == key)
            return value;
    return {};
}

std::uint16_t AuthorizeAddress::redirect_port() const
{
    std::string const redirect = value("redirect_uri");
    std::string_view const prefix = "http://localhost:";
    if (!redirect.starts_with(prefix))
        return 0;
    return static_cast<std::uint16_t>(std::atoi(redirect.c_str() + prefix.size()));
}

AuthorizeAddress read_authorize_address(std::string_view url)
{
    std::size_t const question = url.find('?');
    if (question == std::string_view::npos)
        return {std::string(url), {}, {}};
    std::string_view const query = url.substr(question + 1);
    return {std::string(url.substr(0, question)), std::string(query), entra_detail::form_urldecode(query)};
}

ScriptedBrowser::ScriptedBrowser(Visit visit, std::function<void()> while_opening)
    : visit_(std::move(visit)), while_opening_(std::move(while_opening))
{
}

ScriptedBrowser::~ScriptedBrowser()
{
    // The visit may use objects of the test by reference, so it has to end first. The future is
    // not valid if nothing was opened or shown() already took the result, and waiting on it then
    // is undefined.
    if (visit_result_.valid())
        visit_result_.wait();
}

Status ScriptedBrowser::open_url(std::string_view url)
{
    // Held while the hook runs as well, so the hook must not call opened() or shown() on this
    // browser: the mutex is not recursive.
    std::lock_guard lock(mutex_);
    opened_.emplace_back(url);
    if (while_opening_)
        while_opening_();
    // The address is parsed into its own strings before the thread starts, so the visit does not
    // depend on the caller's url. On a second opening, replacing the earlier future waits for that
    // visit to end and drops any answer not yet taken.
    visit_result_ = std::async(std::launch::async, visit_, read_authorize_address(url));
    return {};
}

std::vector<std::string> ScriptedBrowser::opened() const
{
    std::lock_guard lock(mutex_);
    return opened_;
}

std::string ScriptedBrowser::shown()
{
    std::lock_guard lock(mutex_);
    if (!visit_result_.valid())
        return {};
    // get() uses the future up, so another call without a new visit gives an empty text.
    return visit_result_.get();
}

Status BrokenBrowser::open_url(std::string_view)
{
    ++attempts;
    return std::unexpected(AppError(AppErrorKind::auth_browser_open_failed));
}

ScriptedBrowser::Visit redirect_with_query(std::string extra_query)
{
    // The visit runs later on another thread and therefore owns its copy of the query. The text
    // goes out as given, so it must already be encoded: "code=abc" with state "xyz" becomes
    // "/callback?code=abc&state=xyz".
    return [extra_query = std::move(extra_query)](AuthorizeAddress const& address) {
        std::uint16_t const port = address.redirect_port();
        LoopbackClient client(port);
        client.send(browser_request("/callback?" + extra_query + "&state=" + address.value("state"),
                                    "localhost:" + std::to_string(port)));
        return client.read_to_end();
    };
}

ScriptedBrowser::Visit stay_on_the_page(std::promise<void>& opened)
{
    // The promise must outlive the visit and serves one opening only, as a second set_value
    // throws. Nothing is sent to the listener.
    return [&opened](AuthorizeAddress const&) {
        opened.set_value();
        return std::string();
    };
}

ScriptedBrowser::Visit follow_the_authority()
{
    return [](AuthorizeAddress const& address) -> std::string {
        std::string_view const scheme = "http://";
        std::string_view base = address.base;
        if (!base.starts_with(scheme)) {
            // ADD_FAILURE and a plain return, because the fatal ASSERT macros need a function that
            // returns void.
            ADD_FAILURE() << "the authority is not a local fake";
            return {};
        }
        std::size_t const path_start = base.find('/', scheme.size());
        std::string const origin(base.substr(0, path_start));
        httplib::Client authority(origin);
        // The raw query is already encoded; encoding it again would turn each "%" into "%25".
        authority.set_url_encode(false);
        authority.set_follow_location(false);
        auto const page = authority.Get(std::string(base.substr(path_start)) + "?" + address.raw_query);
        if (!page || page->status != 302) {
            ADD_FAILURE() << "the authority did not redirect";
            return {};
        }
        std::string const location = page->get_header_value("Location");
        std::string_view const prefix = "http://localhost:";
        if (!location.starts_with(prefix)) {
            ADD_FAILURE() << "redirected elsewhere than the loopback listener";
            return {};
        }
        std::size_t const target_start = location.find('/', prefix.size());
        auto const port = static_cast<std::uint16_t>(std::atoi(location.c_str() + prefix.size()));
        LoopbackClient listener(port);
        listener.send(browser_request(location.substr(target_start), "localhost:" + std::to_string(port)));
        return listener.read_to_end();
    };
}

} // namespace brinkel::auth::testing
