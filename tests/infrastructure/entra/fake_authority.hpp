#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

namespace brinkel::auth::testing {

// The identity platform on 127.0.0.1: its authorize endpoint sends the browser back to
// the redirect address with a code; its token endpoint hands out tokens only for that code,
// that redirect address and a verifier whose S256 is the challenge it was shown.
class FakeAuthority {
public:
    FakeAuthority();
    ~FakeAuthority();
    FakeAuthority(FakeAuthority const&) = delete;
    FakeAuthority& operator=(FakeAuthority const&) = delete;

    std::string base() const; // "http://127.0.0.1:port", no trailing "/"

    static constexpr std::string_view issued_code = "fake-code-0123";
    static constexpr std::string_view access_token = "fake-access-token";
    static constexpr std::string_view refresh_token = "fake-refresh-token";

    int authorize_requests() const;
    int token_requests() const;
    // Why the last token request was refused, if it was; no secret in it.
    std::string last_refusal() const;

private:
    void authorize(httplib::Request const& request, httplib::Response& response);
    void token(httplib::Request const& request, httplib::Response& response);

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string tenant_;
    std::string challenge_;
    std::string redirect_uri_;
    std::string client_id_;
    int authorize_requests_ = 0;
    int token_requests_ = 0;
    std::string last_refusal_;
};

} // namespace brinkel::auth::testing
