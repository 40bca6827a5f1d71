#pragma once

// The pull request creation use case over the real Azure DevOps creation repository and a
// transport that plays one repository of the service, for the creation flow's tests.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/usecase/pr_creation_use_case.hpp"
#include "infrastructure/ado/repositories/ado_pr_creation_repository.hpp"
#include "tests/application/commands/repository_rig.hpp"
#include "tests/support/doubles/fake_authorizer.hpp"
#include "tests/support/doubles/manual_monotonic_clock.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"

namespace brinkel::testing {

enum class PostAnswer : std::uint8_t {
    created,            // 201 with the new pull request
    lost_after_creating, // creates it, then answers 503
    failed_before_creating, // answers 503, creates nothing
};

// One repository with its branches and active pull requests. Thread-safe.
class FakeGitTransport final : public http::HttpTransport {
public:
    Result<http::HttpResponse> send(http::HttpRequest request) override;

    void set_branch(std::string const& ref, std::string commit);
    int posts() const;
    int requests() const;
    std::size_t active_pull_requests() const;
    void complete_pull_requests();
    // The next POST waits until release_post().
    void hold_posts();
    void release_posts();
    void wait_for_post();

    PostAnswer post_answer = PostAnswer::created;
    std::uint32_t ahead_count = 2;
    bool disabled = false;

private:
    http::HttpResponse answer_get(std::string const& path, std::map<std::string, std::string> const& query);
    http::HttpResponse answer_post(nlohmann::json const& body);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::string> branches_;
    std::vector<nlohmann::json> prs_;
    std::uint32_t next_pr_id_ = 100;
    int posts_ = 0;
    int requests_ = 0;
    bool holding_ = false;
    bool post_waiting_ = false;
};

inline std::string commit(char fill) { return std::string(40, fill); }
inline RepositoryScopeDto creation_scope() { return {"user-1", "org-1", "contoso", guid('c')}; }
inline std::string creation_repo_id() { return guid('a'); }

struct PrCreationRig {
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    std::shared_ptr<FakeGitTransport> transport = std::make_shared<FakeGitTransport>();
    std::shared_ptr<FakeAuthorizer> session = std::make_shared<FakeAuthorizer>();
    std::shared_ptr<ManualMonotonicClock> monotonic = std::make_shared<ManualMonotonicClock>(MonotonicInstant(std::chrono::hours(1)));
    std::shared_ptr<ManualWallClock> wall = std::make_shared<ManualWallClock>();
    // Retries allowed, so that a resent POST would show.
    std::shared_ptr<PrCreationUseCase> use_case = new_pr_creation_service(accounts,
        std::make_shared<ado::AdoPrCreationRepository>(
            ado::AdoClientConfig{transport, std::make_shared<RecordingSleeper>(), 3}, session),
        std::make_shared<PrCacheInvalidator>(), monotonic, wall);

    PrCreationRig()
    {
        accounts->account = std::optional(dana());
        transport->set_branch("refs/heads/main", commit('1'));
        transport->set_branch("refs/heads/feature", commit('2'));
        transport->set_branch("refs/heads/other", commit('3'));
    }

    PrCreationTarget target(std::string source = "refs/heads/feature", std::string target = "refs/heads/main") const
    {
        return {creation_scope(), creation_repo_id(), std::move(source), std::move(target)};
    }

    // The readiness id of a preparation that must be ready.
    std::string ready(PrCreationTarget const& what);
    std::string ready() { return ready(target()); }

    PrCreationResult<PrCreationAttemptState> submit(std::string const& readiness_id)
    {
        return use_case->submit_pr_creation_attempt(creation_scope(), readiness_id, "  Add feature ", "Body\r\nline");
    }
};

} // namespace brinkel::testing
