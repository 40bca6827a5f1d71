#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/cached_pr_repository.hpp"
#include "infrastructure/cache/pull_request_codecs.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"

namespace brinkel::cache {
namespace {

using namespace std::chrono_literals;
using PullRequests = std::vector<PullRequest>;

PullRequest pull_request(std::uint32_t id)
{
    PullRequest pr;
    pr.id = id;
    pr.title = "PR " + std::to_string(id);
    pr.repo_id = "repo-1";
    pr.repository_name = "web";
    pr.reviewers = {{"u-1", "Kim", ReviewerVote::no_vote, true}};
    pr.created_at = utc_instant_from_epoch_millis(1'700'000'000'123);
    pr.source_commit_id = "abc";
    return pr;
}

AppError offline() { return AppError(AppErrorKind::network_offline); }

// Answers the cached reads from scripted values, counts the calls, and runs `during`
// while a fetch is in flight. Every other operation is not expected here.
class FakeInner final : public PrRepository {
public:
    Result<PullRequests> list_answer = PullRequests{pull_request(1)};
    Result<PullRequest> detail_answer = pull_request(7);
    Result<ChangedFileSet> files_answer = ChangedFileSet{2, {{"a.txt", FileChangeType::add, 0, 0}}};
    std::function<void()> during;
    int list_calls = 0;
    int detail_calls = 0;
    int fresh_calls = 0;
    int files_calls = 0;
    int diff_calls = 0;
    int invalidate_calls = 0;

    Result<PullRequests> list_pull_requests(std::string_view, std::string_view, PrListFilter) override
    {
        ++list_calls;
        fetching();
        return list_answer;
    }
    Result<PullRequest> get_pull_request(std::string_view, std::string_view, std::uint32_t) override
    {
        ++detail_calls;
        fetching();
        return detail_answer;
    }
    Result<PullRequest> get_pull_request_fresh(std::string_view, std::string_view, std::uint32_t) override
    {
        ++fresh_calls;
        return detail_answer;
    }
    Result<ChangedFileSet> list_changed_files(std::string_view, std::string_view, std::uint32_t) override
    {
        ++files_calls;
        fetching();
        return files_answer;
    }
    Result<FileDiff> get_file_diff(std::string_view, std::string_view, std::uint32_t, std::string_view) override
    {
        ++diff_calls;
        return FileDiff{};
    }
    Status invalidate_pull_requests(std::string_view, std::optional<std::uint32_t>) override
    {
        ++invalidate_calls;
        return {};
    }

    Result<PullRequests> list_repository_pull_requests(std::string_view, std::string_view, std::string_view, PrListFilter) override { return unexpected(); }
    Result<ReviewerIdentity> resolve_reviewer(std::string_view, std::string_view, std::string_view) override { return unexpected(); }
    Status verify_reviewer_session(ReviewerIdentity const&) override { return unexpected(); }
    Result<PullRequest> get_pull_request_for_batch(ReviewerIdentity const&, std::string_view, std::uint32_t) override { return unexpected(); }
    Status approve_pull_request(ReviewerIdentity const&, PullRequest const&) override { return unexpected(); }
    Result<CompletionReadiness> get_completion_readiness(std::string_view, std::string_view, std::string_view, std::uint32_t, std::string_view) override { return unexpected(); }
    Status vote_pull_request(std::string_view, std::string_view, std::uint32_t, ReviewerVote) override { return unexpected(); }
    Status create_thread(std::string_view, std::string_view, std::uint32_t, std::string_view) override { return unexpected(); }
    Result<std::vector<PrThread>> list_threads(std::string_view, std::string_view, std::uint32_t) override { return unexpected(); }
    Status reply_to_thread(std::string_view, std::string_view, std::uint32_t, std::uint32_t, std::uint32_t, std::string_view) override { return unexpected(); }
    Result<CompletionResult> complete_pull_request(std::string_view, std::string_view, std::uint32_t, CompletionOptions const&) override { return unexpected(); }

private:
    static std::unexpected<AppError> unexpected() { return std::unexpected(AppError::internal("not expected here")); }
    void fetching()
    {
        if (during)
            std::exchange(during, nullptr)();
    }
};

class CachedPrRepositoryTest : public ::testing::Test {
protected:
    std::optional<std::string> setting(std::string const& key)
    {
        testing::RawDb raw(rig.db_path);
        return raw.text("SELECT value FROM app_setting WHERE key = '" + key + "'");
    }
    bool stored(std::string const& key)
    {
        testing::RawDb raw(rig.db_path);
        return raw.entry(key).has_value();
    }

    testing::ManagerRig rig;
    std::shared_ptr<FakeInner> inner = std::make_shared<FakeInner>();
    CachedPrRepository repo{inner, rig.manager};
};

TEST_F(CachedPrRepositoryTest, AFreshListIsAnsweredFromTheCacheUntilItExpires)
{
    ASSERT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::assigned), PullRequests{pull_request(1)});
    EXPECT_TRUE(stored("pr:list:acme:Web:assigned"));
    rig.manager->set_stale(true);
    inner->list_answer = PullRequests{pull_request(2)};
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::assigned), PullRequests{pull_request(1)});
    EXPECT_EQ(inner->list_calls, 1);
    EXPECT_FALSE(rig.manager->stale());

    rig.clock->advance(61s);
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::assigned), PullRequests{pull_request(2)});
    EXPECT_EQ(inner->list_calls, 2);
    rig.clock->advance(1s);
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::assigned), PullRequests{pull_request(2)});
    EXPECT_EQ(inner->list_calls, 2);
}

std::vector<std::uint32_t> ids_of(Result<std::unique_ptr<PullRequestListing const>> const& listing)
{
    std::vector<std::uint32_t> ids;
    if (listing)
        (*listing)->for_each([&](PullRequestSummary const& pr) { ids.push_back(pr.id); });
    return ids;
}

// The lists' view reads a fresh stored copy in place; without one it reads as the records do:
// fetched and stored, the stored copy offered offline, a copy that does not read fetched again.
TEST_F(CachedPrRepositoryTest, AListsViewReadsAFreshCopyInPlaceAndAnyOtherAsTheRecordsDo)
{
    EXPECT_EQ(ids_of(repo.pull_request_listing("acme", "Web", PrListFilter::assigned)), std::vector<std::uint32_t>{1});
    EXPECT_EQ(inner->list_calls, 1);

    rig.manager->set_stale(true);
    rig.manager->put_setting("last_project", "Other");
    inner->list_answer = PullRequests{pull_request(2)};
    EXPECT_EQ(ids_of(repo.pull_request_listing("acme", "Web", PrListFilter::assigned)), std::vector<std::uint32_t>{1});
    EXPECT_EQ(inner->list_calls, 1);
    EXPECT_FALSE(rig.manager->stale());
    EXPECT_EQ(setting("last_project"), "Web");

    rig.clock->advance(61s);
    inner->list_answer = std::unexpected(offline());
    EXPECT_EQ(ids_of(repo.pull_request_listing("acme", "Web", PrListFilter::assigned)), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(rig.manager->stale());
    inner->list_answer = PullRequests{pull_request(2), pull_request(3)};
    EXPECT_EQ(ids_of(repo.pull_request_listing("acme", "Web", PrListFilter::assigned)), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(inner->list_calls, 3);

    rig.manager->put("pr:list:acme:Web:all", "acme", 60, "\xffprl\x01 damaged");
    EXPECT_EQ(ids_of(repo.pull_request_listing("acme", "Web", PrListFilter::all)), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(inner->list_calls, 4);
    inner->list_answer = std::unexpected(offline());
    EXPECT_EQ(repo.pull_request_listing("acme", "Web", PrListFilter::created).error(), offline());
}

TEST_F(CachedPrRepositoryTest, TheThreeCachedReadsRoundTripTheirRecords)
{
    ASSERT_TRUE(repo.get_pull_request("acme", "repo-1", 7));
    ASSERT_TRUE(repo.list_changed_files("acme", "repo-1", 7));
    EXPECT_EQ(repo.get_pull_request("acme", "repo-1", 7), pull_request(7));
    EXPECT_EQ(repo.list_changed_files("acme", "repo-1", 7), inner->files_answer);
    EXPECT_EQ(inner->detail_calls, 1);
    EXPECT_EQ(inner->files_calls, 1);
    EXPECT_TRUE(stored("pr:detail:acme:repo-1:7"));
    EXPECT_TRUE(stored("pr:detail:v2:acme:repo-1:7:files"));
}

TEST_F(CachedPrRepositoryTest, AnInvalidationWhileAReadIsInFlightKeepsItsResultOut)
{
    inner->during = [&] { ASSERT_TRUE(repo.invalidate_pull_requests("acme", std::nullopt)); };
    EXPECT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::all));
    EXPECT_FALSE(stored("pr:list:acme:Web:all"));
    EXPECT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::all));
    EXPECT_EQ(inner->list_calls, 2);
    EXPECT_TRUE(stored("pr:list:acme:Web:all"));

    // Another organisation's invalidation, even one differing only in case, does not matter.
    inner->during = [&] { ASSERT_TRUE(repo.invalidate_pull_requests("ACME", std::nullopt)); };
    EXPECT_TRUE(repo.get_pull_request("acme", "repo-1", 7));
    inner->during = [&] { ASSERT_TRUE(repo.invalidate_pull_requests("other", 7)); };
    EXPECT_TRUE(repo.list_changed_files("acme", "repo-1", 7));
    EXPECT_TRUE(stored("pr:detail:v2:acme:repo-1:7:files"));

    // A refresh of one list, or a fresh detail, raises the generation too.
    inner->during = [&] { ASSERT_TRUE(repo.get_pull_request_fresh("acme", "repo-1", 9)); };
    rig.clock->advance(200s);
    EXPECT_TRUE(repo.get_pull_request("acme", "repo-1", 8));
    EXPECT_FALSE(stored("pr:detail:acme:repo-1:8"));
}

// Two reads of one list, the second begun on another thread while the first one's fetch is out,
// and `meanwhile` run there as well; the second must wait for the first. Both answers, in order.
std::pair<Result<PullRequests>, Result<PullRequests>> read_while_fetching(
    CachedPrRepository& repo, FakeInner& inner, std::function<void()> const& meanwhile = {})
{
    std::thread second;
    std::atomic<bool> second_done = false;
    Result<PullRequests> second_answer = PullRequests{};
    inner.during = [&] {
        second = std::thread([&] {
            second_answer = repo.list_pull_requests("acme", "Web", PrListFilter::assigned);
            second_done = true;
        });
        if (meanwhile)
            meanwhile();
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(second_done.load()) << "the second read did not wait for the first";
    };
    auto first_answer = repo.list_pull_requests("acme", "Web", PrListFilter::assigned);
    second.join();
    return {std::move(first_answer), std::move(second_answer)};
}

// A read of a list that comes while the same list is being fetched (the start's read ahead,
// then the page's) takes that answer instead of asking the service a second time; a read of
// another list is not held up meanwhile.
TEST_F(CachedPrRepositoryTest, AReadOfAListBeingFetchedTakesThatAnswer)
{
    // Another list goes straight through, on the fetching thread, while this one is out.
    auto const [first, second] =
        read_while_fetching(repo, *inner, [&] { EXPECT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::created)); });
    EXPECT_EQ(first, PullRequests{pull_request(1)});
    EXPECT_EQ(second, PullRequests{pull_request(1)});
    // The first read and the other list; the second read was the cache's.
    EXPECT_EQ(inner->list_calls, 2);
}

// The same when the fetch fails because the network is gone: the read that waited takes that
// outcome, the stored copy, instead of waiting for the network as long again.
TEST_F(CachedPrRepositoryTest, AReadOfAListWhoseFetchFailedMeanwhileTakesThatFailure)
{
    ASSERT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::assigned));
    rig.clock->advance(61s);
    inner->list_answer = std::unexpected(offline());
    auto const [first, second] = read_while_fetching(repo, *inner);
    EXPECT_EQ(first, PullRequests{pull_request(1)});
    EXPECT_EQ(second, PullRequests{pull_request(1)});
    EXPECT_TRUE(rig.manager->stale());
    EXPECT_EQ(inner->list_calls, 2) << "the first read and the failed one; the waiting read asked nothing";

    // A later read, which waited for nothing, asks the network again.
    inner->list_answer = PullRequests{pull_request(3)};
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::assigned), PullRequests{pull_request(3)});
    EXPECT_EQ(inner->list_calls, 3);
}

TEST_F(CachedPrRepositoryTest, OfflineAnswersAStoredCopyOfAnyAgeAndMarksItStale)
{
    ASSERT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::all));
    rig.clock->advance(48h);
    inner->list_answer = std::unexpected(offline());
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::all), PullRequests{pull_request(1)});
    EXPECT_TRUE(rig.manager->stale());
    EXPECT_EQ(setting("last_project"), "Web");

    inner->list_answer = PullRequests{pull_request(3)};
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::all), PullRequests{pull_request(3)});
    EXPECT_FALSE(rig.manager->stale());
}

TEST_F(CachedPrRepositoryTest, OfflineWithNothingUsableStaysOffline)
{
    inner->list_answer = std::unexpected(offline());
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::all).error(), offline());
    EXPECT_FALSE(setting("last_org").has_value());

    rig.manager->put("pr:list:acme:Web:created", "acme", 60, "{not a list");
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::created).error(), offline());

    // A stored copy fetched before an invalidation that came during the read is not offered.
    inner->list_answer = PullRequests{pull_request(1)};
    ASSERT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::assigned));
    rig.clock->advance(61s);
    inner->list_answer = std::unexpected(offline());
    inner->during = [&] { (void)repo.refresh_pull_requests("acme", "Other", PrListFilter::all); };
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::assigned).error(), offline());
}

TEST_F(CachedPrRepositoryTest, OtherFailuresPassThroughEvenWithAnEntry)
{
    ASSERT_TRUE(repo.get_pull_request("acme", "repo-1", 7));
    rig.clock->advance(121s);
    inner->detail_answer = std::unexpected(AppError::ado_not_found("리소스"));
    EXPECT_EQ(repo.get_pull_request("acme", "repo-1", 7).error(), AppError::ado_not_found("리소스"));
    EXPECT_TRUE(stored("pr:detail:acme:repo-1:7"));
}

TEST_F(CachedPrRepositoryTest, AnUndecodableFreshEntryIsFetchedAgainAndOverwritten)
{
    rig.manager->put("pr:list:acme:Web:all", "acme", 60, "[{\"id\":\"seven\"}]");
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::all), PullRequests{pull_request(1)});
    EXPECT_EQ(inner->list_calls, 1);
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::all), PullRequests{pull_request(1)});
    EXPECT_EQ(inner->list_calls, 1);
}

// A list row of the older JSON form is still served; one of a layout version this build does
// not know is a miss, fetched again and overwritten in the current form.
TEST_F(CachedPrRepositoryTest, ListRowsOfAnotherFormAreServedOrFetchedAgain)
{
    rig.manager->put("pr:list:acme:Web:all", "acme", 60, "[" + *encode_pull_request_detail(pull_request(3)) + "]");
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::all), PullRequests{pull_request(3)});
    EXPECT_EQ(inner->list_calls, 0);

    rig.manager->put("pr:list:acme:Web:created", "acme", 60, std::string("\xffprl\x02\x00", 6));
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::created), PullRequests{pull_request(1)});
    EXPECT_EQ(inner->list_calls, 1);
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::created), PullRequests{pull_request(1)});
    EXPECT_EQ(inner->list_calls, 1);
}

TEST_F(CachedPrRepositoryTest, RefreshAndFreshDetailAlwaysAskTheNetwork)
{
    ASSERT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::created));
    ASSERT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::all));
    inner->list_answer = PullRequests{pull_request(5)};
    EXPECT_EQ(repo.refresh_pull_requests("acme", "Web", PrListFilter::created), PullRequests{pull_request(5)});
    EXPECT_EQ(inner->list_calls, 3);
    // The refreshed list is stored again; the other filter's list stayed.
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::created), PullRequests{pull_request(5)});
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::all), PullRequests{pull_request(1)});
    EXPECT_EQ(inner->list_calls, 3);

    ASSERT_TRUE(repo.get_pull_request("acme", "repo-1", 7));
    EXPECT_TRUE(repo.get_pull_request_fresh("acme", "repo-1", 7));
    EXPECT_EQ(inner->fresh_calls, 1);
    EXPECT_FALSE(stored("pr:detail:acme:repo-1:7"));
    ASSERT_TRUE(repo.get_pull_request("acme", "repo-1", 7));
    EXPECT_EQ(inner->detail_calls, 2);
}

// A refresh expires the stored list instead of dropping it: offline, the same refresh still
// answers that copy, marked stale, and it survives a restart; a copy fetched before an
// invalidation that lands while the refresh is under way is neither offered nor stored.
TEST_F(CachedPrRepositoryTest, RefreshKeepsTheStoredListExpiredUnderTheGenerationRules)
{
    struct Case {
        char const* name;
        Result<PullRequests> network;
        // What lands while the refresh is under way: the organisation's whole pull request
        // cache forgotten, or only one fresh detail read (which raises the generation too).
        enum { nothing, everything, one_detail } meanwhile;
        Result<PullRequests> answer;
        bool stale;
        std::optional<std::int64_t> stored_ttl; // the row afterwards, if any
    };
    Case const cases[] = {
        {"offline", std::unexpected(offline()), Case::nothing, PullRequests{pull_request(1)}, true, 0},
        {"online", PullRequests{pull_request(5)}, Case::nothing, PullRequests{pull_request(5)}, false, 60},
        {"refused", std::unexpected(AppError::ado_not_found("리소스")), Case::nothing,
         std::unexpected(AppError::ado_not_found("리소스")), false, 0},
        {"offline, invalidated meanwhile", std::unexpected(offline()), Case::everything, std::unexpected(offline()), false,
         std::nullopt},
        {"online, invalidated meanwhile", PullRequests{pull_request(5)}, Case::everything, PullRequests{pull_request(5)},
         false, std::nullopt},
        // The answer is not stored, and the list it replaces no longer counts as fresh.
        {"online, a fresh detail meanwhile", PullRequests{pull_request(5)}, Case::one_detail,
         PullRequests{pull_request(5)}, false, 0},
        {"offline, a fresh detail meanwhile", std::unexpected(offline()), Case::one_detail, std::unexpected(offline()),
         false, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ManagerRig each;
        auto network = std::make_shared<FakeInner>();
        CachedPrRepository cached{network, each.manager};
        ASSERT_EQ(cached.list_pull_requests("acme", "Web", PrListFilter::all), PullRequests{pull_request(1)});
        network->list_answer = c.network;
        if (c.meanwhile == Case::everything)
            network->during = [&] { ASSERT_TRUE(cached.invalidate_pull_requests("acme", std::nullopt)); };
        if (c.meanwhile == Case::one_detail)
            network->during = [&] { ASSERT_TRUE(cached.get_pull_request_fresh("acme", "repo-1", 7)); };

        EXPECT_EQ(cached.refresh_pull_requests("acme", "Web", PrListFilter::all), c.answer);
        EXPECT_EQ(network->list_calls, 2);
        EXPECT_EQ(each.manager->stale(), c.stale);
        testing::RawDb raw(each.db_path);
        auto const row = raw.entry("pr:list:acme:Web:all");
        ASSERT_EQ(row.has_value(), c.stored_ttl.has_value());
        if (row) {
            EXPECT_EQ(row->ttl_seconds, *c.stored_ttl);
        }
    }

    // Restarted while still offline: the expired copy is what the list answers.
    ASSERT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::all));
    inner->list_answer = std::unexpected(offline());
    ASSERT_TRUE(repo.refresh_pull_requests("acme", "Web", PrListFilter::all));
    auto restarted_network = std::make_shared<FakeInner>();
    restarted_network->list_answer = std::unexpected(offline());
    auto restarted_manager = std::make_shared<CacheManager>(rig.db_path, rig.secrets, rig.preferences, rig.clock);
    CachedPrRepository restarted{restarted_network, restarted_manager};
    EXPECT_EQ(restarted.list_pull_requests("acme", "Web", PrListFilter::all), PullRequests{pull_request(1)});
    EXPECT_EQ(restarted_network->list_calls, 1);
    EXPECT_TRUE(restarted_manager->stale());
}

// The tabs' lists are refreshed side by side: one refresh never keeps another list's answer
// out of the cache, while a later refresh of the same list, or an invalidation, still does.
TEST_F(CachedPrRepositoryTest, ListsRefreshedSideBySideAreAllStored)
{
    struct Case {
        char const* name;
        PrListFilter meanwhile_filter;
        enum { refresh, read, fresh_detail } meanwhile;
        // What the refreshed list of "all" answers from the cache afterwards, if it is fresh there.
        std::optional<PullRequests> all_after;
        // The same for the list refreshed or read meanwhile.
        std::optional<PullRequests> other_after;
    };
    Case const cases[] = {
        {"another list refreshed", PrListFilter::created, Case::refresh, PullRequests{pull_request(5)}, PullRequests{pull_request(6)}},
        {"the same list refreshed again", PrListFilter::all, Case::refresh, PullRequests{pull_request(6)}, PullRequests{pull_request(6)}},
        // A read that starts after the refresh neither is kept out nor keeps it out.
        {"another list read", PrListFilter::created, Case::read, PullRequests{pull_request(5)}, PullRequests{pull_request(6)}},
        {"a fresh detail", PrListFilter::created, Case::fresh_detail, std::nullopt, std::nullopt},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ManagerRig each;
        auto network = std::make_shared<FakeInner>();
        CachedPrRepository cached{network, each.manager};
        network->list_answer = PullRequests{pull_request(5)};
        network->during = [&] {
            auto const outer = network->list_answer;
            network->list_answer = PullRequests{pull_request(6)};
            if (c.meanwhile == Case::refresh) {
                ASSERT_TRUE(cached.refresh_pull_requests("acme", "Web", c.meanwhile_filter));
            } else if (c.meanwhile == Case::read) {
                ASSERT_TRUE(cached.list_pull_requests("acme", "Web", c.meanwhile_filter));
            } else {
                ASSERT_TRUE(cached.get_pull_request_fresh("acme", "repo-1", 7));
            }
            network->list_answer = outer;
        };
        EXPECT_EQ(cached.refresh_pull_requests("acme", "Web", PrListFilter::all), PullRequests{pull_request(5)});
        int const calls = network->list_calls;

        // Whatever is still fresh is answered without the network; the rest is fetched again.
        network->list_answer = PullRequests{pull_request(9)};
        EXPECT_EQ(cached.list_pull_requests("acme", "Web", PrListFilter::all), c.all_after.value_or(PullRequests{pull_request(9)}));
        if (c.meanwhile_filter != PrListFilter::all) {
            EXPECT_EQ(cached.list_pull_requests("acme", "Web", c.meanwhile_filter),
                      c.other_after.value_or(PullRequests{pull_request(9)}));
        }
        int const fetched_again = (c.all_after ? 0 : 1) + (c.meanwhile_filter != PrListFilter::all && !c.other_after ? 1 : 0);
        EXPECT_EQ(network->list_calls, calls + fetched_again);
    }
}

TEST_F(CachedPrRepositoryTest, InvalidationForgetsTheOrganisationsThreeFamiliesWhateverTheId)
{
    ASSERT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::all));
    ASSERT_TRUE(repo.get_pull_request("acme", "repo-1", 7));
    ASSERT_TRUE(repo.list_changed_files("acme", "repo-1", 7));
    ASSERT_TRUE(repo.list_pull_requests("other", "Web", PrListFilter::all));
    ASSERT_TRUE(repo.invalidate_pull_requests("acme", 99));
    EXPECT_EQ(inner->invalidate_calls, 1);
    testing::RawDb raw(rig.db_path);
    EXPECT_EQ(raw.keys(), (std::vector<std::string>{"pr:list:other:Web:all"}));
}

TEST_F(CachedPrRepositoryTest, TheLastWorkspaceIsRecordedAfterEveryAnswer)
{
    ASSERT_TRUE(repo.list_pull_requests(" acme", "Web", PrListFilter::all));
    EXPECT_EQ(setting("last_org"), " acme");
    EXPECT_TRUE(stored("pr:list: acme:Web:all"));
    ASSERT_TRUE(repo.list_pull_requests("beta", "Api", PrListFilter::all));
    inner->list_answer = std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    rig.manager->put_setting("last_org", "unchanged");
    EXPECT_FALSE(repo.list_pull_requests("gamma", "Ops", PrListFilter::all));
    EXPECT_EQ(setting("last_org"), "unchanged");
    ASSERT_TRUE(repo.list_pull_requests("beta", "Api", PrListFilter::all)); // from the cache
    EXPECT_EQ(setting("last_org"), "beta");
    EXPECT_EQ(setting("last_project"), "Api");
}

TEST_F(CachedPrRepositoryTest, WithTheCacheOffEveryReadGoesOutAndNothingIsWritten)
{
    rig.preferences->switch_cache(false);
    ASSERT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::all));
    ASSERT_TRUE(repo.list_pull_requests("acme", "Web", PrListFilter::all));
    EXPECT_EQ(inner->list_calls, 2);
    ASSERT_TRUE(repo.get_file_diff("acme", "repo-1", 7, "a.txt"));
    EXPECT_EQ(inner->diff_calls, 1);
    // The database was never even opened.
    EXPECT_FALSE(std::filesystem::exists(rig.db_path));
}

} // namespace
} // namespace brinkel::cache
