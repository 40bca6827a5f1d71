#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "infrastructure/auth/entra_pkce/url_opener.hpp"
#include "infrastructure/http/http_request.hpp"

namespace brinkel::auth::testing {

// The authorize address taken apart as the identity platform would read it.
struct AuthorizeAddress {
    std::string base;      // before the "?"
    std::string raw_query; // after it, as sent
    http::TextPairs query;

    std::string value(std::string_view key) const;
    std::uint16_t redirect_port() const;
};

AuthorizeAddress read_authorize_address(std::string_view url);

// Stands in for the default browser: keeps every address it was asked to open and then,
// on a thread of its own, does what the test scripted with it, as a browser would go on
// after the opener returned.
class ScriptedBrowser final : public UrlOpener {
public:
    using Visit = std::function<std::string(AuthorizeAddress const&)>; // gives what the page showed

    explicit ScriptedBrowser(Visit visit, std::function<void()> while_opening = {});
    ~ScriptedBrowser() override;

    Status open_url(std::string_view url) override;

    std::vector<std::string> opened() const;
    // What the last visit brought back (the listener's answer); waits for the visit.
    std::string shown();

private:
    Visit visit_;
    std::function<void()> while_opening_;
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
    std::future<std::string> visit_result_;
};

// A browser that cannot be started.
class BrokenBrowser final : public UrlOpener {
public:
    Status open_url(std::string_view url) override;
    int attempts = 0;
};

// Visits: what a browser does with the authorize address.
ScriptedBrowser::Visit redirect_with_query(std::string extra_query); // "&state=…" is appended
ScriptedBrowser::Visit stay_on_the_page(std::promise<void>& opened);
// Fetches the authorize address from the (fake) authority without following its redirect,
// then delivers the redirect to the listener as a browser would, Host "localhost:port".
ScriptedBrowser::Visit follow_the_authority();

} // namespace brinkel::auth::testing
