/*
 * Lets a test queue HTTP answers, call the build repository and then read back what was sent.
 * Answers have to be queued before the call and in the order of the requests it will make, since
 * one call may send several. The repository shares the rig's transport and sleeper, so URLs,
 * bodies and waits can be inspected on those two after the call returns.
 */
#pragma once

// A build repository over a scripted transport and a sign-in that always answers.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "infrastructure/ado/builds/ado_build_repository.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel::ado::testing {

class StaticAuthorizer final : public RequestAuthorizer {
public:
    Result<std::string> auth_authorization_header(std::optional<std::string_view>) override
    {
        return std::string("Basic cGF0");
    }
    // Generation 1 here matches session_generation(), and the check below accepts any number, so a
    // changed session is never the cause of a failure in this rig.
    Result<AuthorizedRequest> auth_authorize_request(std::optional<std::string_view>) override
    {
        return AuthorizedRequest{1, "Basic cGF0"};
    }
    Status auth_check_session_generation(std::uint64_t) const override { return {}; }
    std::uint64_t session_generation() const override { return 1; }
};

struct BuildRig {
    std::shared_ptr<http::ScriptedTransport> transport = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    // Has to stay below transport and sleeper: members are initialised in declaration order, and
    // this initialiser copies both pointers.
    AdoBuildRepository repo{AdoClientConfig{transport, sleeper, 3}, std::make_shared<StaticAuthorizer>()};

    void answer(nlohmann::json const& body, std::uint16_t status = 200) { transport->push_response(status, body.dump()); }
    // The token is passed on as given, so an empty string arrives as a present but empty token,
    // which is not the same as std::nullopt.
    void answer_page(nlohmann::json const& body, std::optional<std::string> token)
    {
        http::HttpResponse response;
        response.status = 200;
        response.body = body.dump();
        response.continuation_token = std::move(token);
        transport->push(std::move(response));
    }
    void answer_text(std::string body, bool truncated = false)
    {
        http::HttpResponse response;
        response.status = 200;
        response.body = std::move(body);
        response.body_truncated = truncated;
        transport->push(std::move(response));
    }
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

// Tests make an active run by passing a status such as inProgress with an empty result. The start
// time carries nine fractional digits, finer than the milliseconds it is compared in.
inline nlohmann::json build_entry(std::uint32_t id, std::uint32_t definition_id, std::string status = "completed",
                                  std::string result = "succeeded")
{
    return {
        {"id", id},
        {"buildNumber", "2024." + std::to_string(id)},
        {"status", std::move(status)},
        {"result", std::move(result)},
        {"sourceBranch", "refs/heads/main"},
        {"sourceVersion", "abc123"},
        {"startTime", "2024-05-01T10:20:30.123456789Z"},
        {"definition", {{"id", definition_id}, {"name", "CI " + std::to_string(definition_id)}}},
    };
}

} // namespace brinkel::ado::testing
