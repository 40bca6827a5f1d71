#pragma once

// A repository over a scripted transport and a sign-in whose generation the test moves.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "infrastructure/ado/pull_requests/ado_pr_repository.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "support/sleeper.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel::ado::testing {

class FakeAuthorizer final : public RequestAuthorizer {
public:
    Result<std::string> auth_authorization_header(std::optional<std::string_view>) override
    {
        ++header_calls;
        if (signed_out)
            return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
        return std::string("Bearer token-") + std::to_string(generation.load());
    }
    Result<AuthorizedRequest> auth_authorize_request(std::optional<std::string_view> org) override
    {
        std::uint64_t const taken = generation.load();
        auto header = TRY(auth_authorization_header(org));
        return AuthorizedRequest{taken, std::move(header)};
    }
    Status auth_check_session_generation(std::uint64_t taken) const override
    {
        if (taken != generation.load())
            return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
        return {};
    }
    std::uint64_t session_generation() const override { return generation.load(); }

    std::atomic<std::uint64_t> generation{1};
    std::atomic<int> header_calls{0};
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

struct Rig {
    std::shared_ptr<http::ScriptedTransport> transport = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<FakeAuthorizer> authorizer = std::make_shared<FakeAuthorizer>();
    AdoPrRepository repo{AdoClientConfig{transport, sleeper, 3}, authorizer};

    void answer(nlohmann::json const& body, std::uint16_t status = 200) { transport->push_response(status, body.dump()); }
    void answer_status(std::uint16_t status) { transport->push_response(status, "{}"); }
    std::vector<http::HttpRequest> requests() const { return transport->requests(); }
    std::vector<std::string> urls() const
    {
        std::vector<std::string> out;
        for (auto const& request : transport->requests())
            out.push_back(request.url);
        return out;
    }
};

inline std::string const& org_base() { return http::service_endpoints().organization_base; }
inline std::string const& profile_base() { return http::service_endpoints().profile_base; }

// A pull request entry as the service sends it, of repository "repo-1" in project "Web".
inline nlohmann::json pr_entry(std::uint32_t id, std::string repo_id = "repo-1")
{
    return {
        {"pullRequestId", id},
        {"title", "PR " + std::to_string(id)},
        {"status", "active"},
        {"sourceRefName", "refs/heads/feature"},
        {"targetRefName", "refs/heads/main"},
        {"creationDate", "2024-05-01T10:00:00Z"},
        {"repository", {{"id", repo_id}, {"name", "web"}, {"project", {{"id", "p-1"}, {"name", "Web"}}}}},
        {"lastMergeSourceCommit", {{"commitId", std::string(40, 'a')}}},
        {"lastMergeTargetCommit", {{"commitId", std::string(40, 'b')}}},
        {"mergeStatus", "succeeded"},
    };
}

inline nlohmann::json profile(std::string id, std::optional<std::string> alias = std::nullopt)
{
    nlohmann::json body = {{"id", std::move(id)}, {"displayName", "Kim"}};
    if (alias)
        body["publicAlias"] = *alias;
    return body;
}

} // namespace brinkel::ado::testing
