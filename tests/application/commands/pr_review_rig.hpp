/*
 * Wires accounts, repository, services and an on-disk cache into one AppState, so that a test can
 * script HTTP answers, run a command by name, and then look at the requests sent and the entries
 * stored. Control goes from run through the services in the state to the cached repository, which
 * wraps the Azure DevOps one, and its requests leave through the hooked transport into the
 * scripted one. An answer has to be queued before the request that consumes it is sent. The free
 * functions at the end turn addresses and outcomes into plain strings for comparison.
 */
#pragma once

// The review commands over the whole back-end road: the real cache-backed and Azure DevOps
// repositories over a scripted transport, an encrypted cache in a temporary directory, and
// a scripted account.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/commands/pr_review_commands.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/pr_review_service.hpp"
#include "application/usecase/review_progress_service.hpp"
#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/cached_pr_repository.hpp"
#include "infrastructure/cache/review_progress_store.hpp"
#include "tests/application/commands/session_commands_support.hpp"
#include "tests/infrastructure/ado_pr/ado_pr_test_support.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"

namespace brinkel::testing {

// Runs a hook, once, just before the next request is sent: what happens while a request
// is in flight.
class HookedTransport final : public http::HttpTransport {
public:
    explicit HookedTransport(std::shared_ptr<http::ScriptedTransport> inner) : inner_(std::move(inner)) { }
    Result<http::HttpResponse> send(http::HttpRequest request) override
    {
        // The member is emptied before the hook is called, so a hook that sends through this
        // transport itself does not run again for that inner request. It may also set before_send
        // anew for the request after this one.
        if (auto hook = std::exchange(before_send, nullptr))
            hook(request);
        return inner_->send(std::move(request));
    }
    std::function<void(http::HttpRequest const&)> before_send;

private:
    std::shared_ptr<http::ScriptedTransport> inner_;
};

struct ReviewRig {
    ReviewRig()
    {
        // One accounts object goes to the state and to both services, so changing it later in a
        // test is seen by all three.
        accounts->account = std::optional<Account>(dana("me"));
        state.account = accounts;
        // The same object fills all four repository parameters, so every call shares one cache and
        // one script of answers.
        state.pr_review = new_pr_review_service({repository, repository, repository, repository}, accounts, cache.clock);
        state.review_progress = std::make_shared<ReviewProgressService>(
            accounts, std::make_shared<cache::CacheReviewProgressStore>(cache.manager, cache.clock));
    }

    CommandOutcome run(std::string_view name, nlohmann::json args)
    {
        return run_command(name, std::move(args), state);
    }

    void answer(nlohmann::json const& body, std::uint16_t status = 200) { scripted->push_response(status, body.dump()); }
    void answer_status(std::uint16_t status) { scripted->push_response(status, ""); }

    std::vector<http::HttpRequest> requests() const { return scripted->requests(); }
    std::vector<std::string> urls() const
    {
        std::vector<std::string> out;
        for (auto const& request : scripted->requests())
            out.push_back(request.url);
        return out;
    }
    // Both steps throw on a mismatch: at() when fewer requests were sent, std::get when the body
    // is not JSON.
    nlohmann::json body_of(std::size_t index) const
    {
        return std::get<http::JsonBody>(scripted->requests().at(index).body).value;
    }
    // Reads the database file directly instead of asking the manager, so it tells what was written
    // to disk. It reports that an entry exists, not whether it is still fresh.
    bool detail_cached(std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
    {
        cache::testing::RawDb raw(cache.db_path);
        return raw.entry(cache::pr_detail_cache_key(org, repo_id, pr_id)).has_value();
    }

    // Members are initialised in this order, and later initialisers use earlier ones: the
    // transport needs the script, and the repository needs the transport, sleeper, authorizer and
    // cache manager. Keep the repository below them.
    cache::testing::ManagerRig cache;
    std::shared_ptr<http::ScriptedTransport> scripted = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<HookedTransport> transport = std::make_shared<HookedTransport>(scripted);
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<ado::testing::FakeAuthorizer> authorizer = std::make_shared<ado::testing::FakeAuthorizer>();
    std::shared_ptr<PrRepository> repository = std::make_shared<cache::CachedPrRepository>(
        std::make_shared<ado::AdoPrRepository>(ado::AdoClientConfig{transport, sleeper, 3}, authorizer), cache.manager);
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    AppState state;
};

// "https://…/{path}?api-version=7.1", as the organisation service is addressed.
inline std::string org_api(std::string const& path)
{
    // A path that already has a query is extended with "&": "x?a=1" becomes
    // "x?a=1&api-version=7.1", while "x" becomes "x?api-version=7.1".
    return ado::testing::org_base() + path + (path.find('?') == std::string::npos ? "?" : "&") + "api-version=7.1";
}

// The CommandError message of a failed outcome, or "refusal"/"success".
inline std::string outcome_message(CommandOutcome const& outcome)
{
    if (outcome)
        return "success";
    // A failed outcome need not carry a CommandError; a null pointer here is what "refusal" stands
    // for.
    if (auto const* error = outcome.error().error())
        return error->message;
    return "refusal";
}

} // namespace brinkel::testing
