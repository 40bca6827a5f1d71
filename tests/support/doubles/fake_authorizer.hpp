/*
 * Lets a test end a session while a request is under way. The authorizer stamps each request with
 * the current generation and later refuses a stamp that no longer matches. The transport shares
 * that authorizer and raises its generation once the chosen request has been answered, so the
 * caller holds an answer from a session that is already over.
 */
#pragma once

// A sign-in whose generation the test moves, and a transport that moves it on a given
// request, for the Azure DevOps repositories' session checks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "infrastructure/ado/request_authorizer.hpp"
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel::testing {

using ado::AuthorizedRequest;
using ado::RequestAuthorizer;

class FakeAuthorizer final : public RequestAuthorizer {
public:
    Result<std::string> auth_authorization_header(std::optional<std::string_view>) override
    {
        // Counted before the sign-in check, so refused calls count too, as do those made through
        // auth_authorize_request.
        ++header_calls;
        if (signed_out)
            return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
        // The token names its generation, "Bearer token-1" at first, so a recorded header shows
        // which session it came from.
        return std::string("Bearer token-") + std::to_string(generation.load());
    }
    Result<AuthorizedRequest> auth_authorize_request(std::optional<std::string_view> org) override
    {
        // Read before the header is built: if the generation moves in between, the request carries
        // the older number and the later check refuses it.
        std::uint64_t const taken = generation.load();
        auto header = TRY(auth_authorization_header(org));
        return AuthorizedRequest{taken, std::move(header)};
    }
    Status auth_check_session_generation(std::uint64_t taken) const override
    {
        // Any difference is refused, whether the generation has gone up or down.
        if (taken != generation.load())
            return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
        return {};
    }
    std::uint64_t session_generation() const override { return generation.load(); }

    std::atomic<std::uint64_t> generation{1};
    std::atomic<int> header_calls{0};
    // Not atomic, unlike the two fields above, so set it before other threads make calls.
    bool signed_out = false;
};

// Moves the generation when the transport is asked for the given request number (1-based).
class SignOutTransport final : public http::HttpTransport {
public:
    SignOutTransport(std::shared_ptr<http::ScriptedTransport> inner, std::shared_ptr<FakeAuthorizer> authorizer,
                     std::size_t sign_out_at)
        : inner_(std::move(inner)), authorizer_(std::move(authorizer)), sign_out_at_(sign_out_at) { }
    Result<http::HttpResponse> send(http::HttpRequest request) override
    {
        // The inner transport goes first, so the generation moves only after the answer exists.
        // With sign_out_at 2, the first answer arrives in a live session and the second arrives
        // already stale.
        auto answer = inner_->send(std::move(request));
        if (inner_->requests().size() == sign_out_at_)
            ++authorizer_->generation;
        return answer;
    }

private:
    std::shared_ptr<http::ScriptedTransport> inner_;
    std::shared_ptr<FakeAuthorizer> authorizer_;
    std::size_t sign_out_at_;
};

} // namespace brinkel::testing
