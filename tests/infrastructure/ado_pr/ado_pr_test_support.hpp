/*
 * Gives the pull request tests a repository whose answers are queued beforehand and whose requests
 * can be read afterwards. A test queues the answers in the order the repository will ask for them,
 * makes the call, and then checks the result together with the number or addresses of the
 * requests. The builders at the end make complete, valid bodies, so a test changes only the field
 * it is about.
 */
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
#include "tests/support/doubles/fake_authorizer.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel::ado::testing {

using brinkel::testing::FakeAuthorizer;
using brinkel::testing::SignOutTransport;

// The order of the members matters: repo is built from the three pointers, so they must be
// declared before it. They are shared, so the test moves and reads the same objects that the
// repository uses.
struct Rig {
    std::shared_ptr<http::ScriptedTransport> transport = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<FakeAuthorizer> authorizer = std::make_shared<FakeAuthorizer>();
    // With this 3, a profile read that keeps getting 503 uses up four answers: one send and three
    // repeats.
    AdoPrRepository repo{AdoClientConfig{transport, sleeper, 3}, authorizer};

    void answer(nlohmann::json const& body, std::uint16_t status = 200) { transport->push_response(status, body.dump()); }
    void answer_status(std::uint16_t status) { transport->push_response(status, "{}"); }
    std::vector<http::HttpRequest> requests() const { return transport->requests(); }
    // The addresses in the order they were sent, so a test can check the sequence by index.
    std::vector<std::string> urls() const
    {
        std::vector<std::string> out;
        for (auto const& request : transport->requests())
            out.push_back(request.url);
        return out;
    }
};

// Expected addresses start from the program's own settings, so tests do not fix the host.
inline std::string const& org_base() { return http::service_endpoints().organization_base; }
inline std::string const& profile_base() { return http::service_endpoints().profile_base; }

// A pull request entry as the service sends it, of repository "repo-1" in project "Web".
inline nlohmann::json pr_entry(std::uint32_t id, std::string repo_id = "repo-1")
{
    // The source commit is forty times 'a' and the target commit forty times 'b', so a test can
    // tell which of the two ended up in a request.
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

// Without an alias the key is left out altogether; an empty alias is sent as "". The repository
// treats these two differently.
inline nlohmann::json profile(std::string id, std::optional<std::string> alias = std::nullopt)
{
    nlohmann::json body = {{"id", std::move(id)}, {"displayName", "Kim"}};
    if (alias)
        body["publicAlias"] = *alias;
    return body;
}

} // namespace brinkel::ado::testing
