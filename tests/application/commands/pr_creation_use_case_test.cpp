/*
 * Follows creation attempts through the use case from preparation to a settled state, including
 * lost answers, inspection, retry, concurrent submits, expiry and clean-up. Most tests use the
 * rig: they prepare a readiness, submit it and then compare the resulting state with what the fake
 * transport counted. Time moves only when a test advances the manual clocks, so limits are hit
 * exactly. Some tests also look into the use case's session maps, which must be read with the
 * sessions mutex held.
 */
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "tests/application/commands/pr_creation_rig.hpp"

namespace brinkel::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A copy: the result is usually a temporary.
template <class State>
State expect_state(PrCreationResult<PrCreationAttemptState> const& result)
{
    // A failed check does not stop the test: the caller receives a default State, so its later
    // comparisons may fail as a consequence of this one.
    EXPECT_TRUE(result.has_value());
    if (!result)
        return {};
    auto const* state = std::get_if<State>(&*result);
    EXPECT_NE(state, nullptr) << "state index " << result->index();
    return state ? *state : State{};
}

template <class T>
void expect_refusal(PrCreationResult<T> const& result, PrCreationRefusal refusal)
{
    // Fatal only within this helper, where it guards error() on the next line. The calling test
    // carries on.
    ASSERT_FALSE(result.has_value());
    auto const* got = std::get_if<PrCreationRefusal>(&result.error());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, refusal);
}

TEST(PrCreationAttempts, LostAnswerStaysUnknownUntilInspectionFindsThePullRequest)
{
    PrCreationRig rig;
    rig.transport->post_answer = PostAnswer::lost_after_creating;
    auto const readiness = rig.ready();

    auto const unknown = expect_state<PrCreationUnknownState>(rig.submit(readiness));
    // Both fields describe an inspection, and none has run yet.
    EXPECT_FALSE(unknown.checked_at.has_value());
    EXPECT_FALSE(unknown.no_match_observed);
    // 503 is retried on reads, never on the creation.
    EXPECT_EQ(rig.transport->posts(), 1);
    // The pull request was made although the client saw a 503, which is why the attempt may not be
    // treated as failed.
    EXPECT_EQ(rig.transport->active_pull_requests(), 1U);

    // The one active pull request of the branches is named as existing, whoever made it.
    auto const found = expect_state<PrCreationExistingState>(
        rig.use_case->inspect_pr_creation_session(creation_scope(), PrCreationLookupBy::readiness, readiness));
    // Inspection changes the state of the same attempt instead of opening a new one.
    EXPECT_EQ(found.attempt_id, unknown.attempt_id);
    ASSERT_EQ(found.prs.size(), 1U);
    // 100 is the first id the fake transport gives out.
    EXPECT_EQ(found.prs.front().pr_id, 100U);
    EXPECT_EQ(found.prs.front().repo_id, creation_repo_id());

    // Settled now: asked again, it answers without a request, a resubmit sends nothing, and a
    // retry of the attempt leads to that pull request instead of refusing.
    int const requests = rig.transport->requests();
    expect_state<PrCreationExistingState>(
        rig.use_case->inspect_pr_creation_session(creation_scope(), PrCreationLookupBy::attempt, unknown.attempt_id));
    expect_state<PrCreationExistingState>(rig.submit(readiness));
    auto const retried = rig.use_case->retry_preparation(creation_scope(), unknown.attempt_id);
    ASSERT_TRUE(retried.has_value());
    auto const* existing = std::get_if<PrCreationExisting>(&*retried);
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->prs, found.prs);
    EXPECT_EQ(rig.transport->requests(), requests);
    EXPECT_EQ(rig.transport->posts(), 1);
}

TEST(PrCreationAttempts, InspectionThatFindsNothingLetsARetryMakeANewAttempt)
{
    PrCreationRig rig;
    rig.transport->post_answer = PostAnswer::failed_before_creating;
    // The inspection stamps its result from the wall clock. The odd 250 ms would reveal a time cut
    // to whole seconds.
    rig.wall->set_epoch_millis(1'700'000'000'250);
    auto const first = expect_state<PrCreationUnknownState>(rig.submit(rig.ready()));

    auto const checked = expect_state<PrCreationUnknownState>(
        rig.use_case->inspect_pr_creation_session(creation_scope(), PrCreationLookupBy::attempt, first.attempt_id));
    // Finding nothing does not settle the attempt. It stays unknown, but now carries the
    // observation that allows a retry.
    EXPECT_TRUE(checked.no_match_observed);
    EXPECT_EQ(checked.checked_at, utc_instant_from_epoch_millis(1'700'000'000'250));

    // Still live for its branches: a fresh readiness is answered with it, and nothing is sent.
    auto const linked = rig.ready();
    EXPECT_EQ(expect_state<PrCreationUnknownState>(rig.submit(linked)).attempt_id, first.attempt_id);
    EXPECT_EQ(rig.transport->posts(), 1);

    auto const retried = rig.use_case->retry_preparation(creation_scope(), first.attempt_id);
    ASSERT_TRUE(retried.has_value());
    auto const* ready = std::get_if<PrCreationReady>(&*retried);
    ASSERT_NE(ready, nullptr);
    // Must be set before the submit, or the second POST would fail like the first.
    rig.transport->post_answer = PostAnswer::created;
    auto const created = expect_state<PrCreationCreatedState>(rig.submit(ready->readiness_id));
    EXPECT_NE(created.attempt_id, first.attempt_id);
    // One POST from the first attempt and one from the retry; the linked submit in between added
    // none.
    EXPECT_EQ(rig.transport->posts(), 2);

    // Superseded, the old attempt does not claim the new pull request: a second retry of it
    // names it as existing and prepares nothing.
    auto const again = rig.use_case->retry_preparation(creation_scope(), first.attempt_id);
    ASSERT_TRUE(again.has_value());
    auto const* existing = std::get_if<PrCreationExisting>(&*again);
    ASSERT_NE(existing, nullptr);
    ASSERT_EQ(existing->prs.size(), 1U);
    EXPECT_EQ(existing->prs.front().pr_id, created.pr.pr_id);
}

TEST(PrCreationAttempts, TwoSubmitsAtOnceSendOnePost)
{
    PrCreationRig rig;
    auto const readiness = rig.ready();
    // Prepared before anything is submitted, so that two valid readinesses for the same branches
    // exist when the first submit starts.
    auto const second_readiness = rig.ready(); // the same branches, prepared again
    rig.transport->hold_posts();
    // The async policy is needed to get a second thread. A deferred call would not start until
    // get(), and wait_for_post would block forever.
    auto first = std::async(std::launch::async, [&] { return rig.submit(readiness); });
    // From here the first submit is known to be inside its POST, so the next two calls meet an
    // attempt in flight rather than racing it.
    rig.transport->wait_for_post();

    // Both calls must return while the POST is still held. If either sent its own, it would wait
    // on the same hold and the test would hang instead of failing.
    auto const same = expect_state<PrCreationSubmitting>(rig.submit(readiness));
    auto const other = expect_state<PrCreationSubmitting>(rig.submit(second_readiness));
    EXPECT_EQ(same.attempt_id, other.attempt_id);

    // Has to be reached on each path: the future's destructor waits for the thread, which cannot
    // end while the POST is held. The checks above are non-fatal for that reason to hold.
    rig.transport->release_posts();
    auto const created = expect_state<PrCreationCreatedState>(first.get());
    EXPECT_EQ(created.attempt_id, same.attempt_id);
    EXPECT_EQ(rig.transport->posts(), 1);
    EXPECT_EQ(rig.transport->active_pull_requests(), 1U);
}

TEST(PrCreationAttempts, AReadinessExpiresAtSixtySecondsOnTheMonotonicClock)
{
    struct Row {
        char const* name;
        std::chrono::nanoseconds age;
        bool accepted;
    };
    // The limit is exclusive: one nanosecond short of 60 s is accepted, and exactly 60 s is
    // refused.
    for (Row const& row : {Row{"59.999999999 s", seconds(60) - std::chrono::nanoseconds(1), true},
                           Row{"60 s", seconds(60), false}, Row{"61 s", seconds(61), false}}) {
        SCOPED_TRACE(row.name);
        // A new rig for each row, so the clock, the POST count and the stored readiness start
        // afresh.
        PrCreationRig rig;
        auto const readiness = rig.ready();
        rig.monotonic->advance(row.age);
        auto const submitted = rig.submit(readiness);
        if (row.accepted) {
            expect_state<PrCreationCreatedState>(submitted);
        } else {
            expect_refusal(submitted, PrCreationRefusal::preparation_expired);
            // A refused submit leaves the expired readiness in the map; a later preparation sweeps
            // it out. The lock is limited to this block.
            std::lock_guard lock(rig.use_case->sessions().mutex);
            EXPECT_TRUE(rig.use_case->sessions().maps.readinesses.contains(readiness));
        }
        EXPECT_EQ(rig.transport->posts(), row.accepted ? 1 : 0);
    }
}

TEST(PrCreationAttempts, ASecondPreparationSweepsReadinessesAtTheirSixtiethSecond)
{
    PrCreationRig rig;
    auto const old = rig.ready();
    // At the second preparation the first readiness is 59 s old and survives. One second later, at
    // the third, the ages are 60 s and 1 s, so only the first is swept.
    rig.monotonic->advance(seconds(59));
    auto const kept = rig.ready();
    rig.monotonic->advance(seconds(1));
    auto const fresh = rig.ready();
    std::lock_guard lock(rig.use_case->sessions().mutex);
    auto const readinesses = rig.use_case->sessions().maps.readinesses;
    EXPECT_FALSE(readinesses.contains(old));
    EXPECT_TRUE(readinesses.contains(kept));
    EXPECT_TRUE(readinesses.contains(fresh));
}

// Answers at once from memory, so that thousands of rounds stay quick; only the outcome of
// the creation is chosen by the test.
class InstantCreationRepository final : public PrCreationRepository {
public:
    Result<PrCreationContext> load_repository(RepositoryScopeDto const& scope, std::string_view repository_id) override
    {
        PrCreationContext context;
        context.scope = scope;
        context.repository.id = std::string(repository_id);
        context.session_generation = 1;
        return context;
    }
    Status check_session_epoch(PrCreationContext const&) override { return {}; }
    Result<PrCreationBranchPage> search_branches(PrCreationContext const&, std::string_view,
                                                 std::optional<std::string>) override
    {
        return PrCreationBranchPage{};
    }
    Result<std::optional<PrCreationBranch>> find_branch(PrCreationContext const&, std::string_view ref_name) override
    {
        // Main gets one commit and other branches another, so source and target do not look
        // identical when prepared.
        return std::optional(PrCreationBranch{std::string(ref_name), commit(ref_name.ends_with("main") ? '1' : '2'), false, false});
    }
    Result<std::vector<PrCreationPrRef>> list_active_pull_requests_for_refs(PrCreationContext const&, std::string_view,
                                                                            std::string_view) override
    {
        // Reports no active pull requests even after a creation. This lets the same two branches
        // go through preparation thousands of times without being answered with an existing one.
        return std::vector<PrCreationPrRef>{};
    }
    Result<std::uint32_t> compare_commits(PrCreationContext const&, std::string_view, std::string_view) override
    {
        return 1U;
    }
    PrCreationOutcome create_pull_request(PrCreationContext const& context, PrCreationRequest const&) override
    {
        if (lose_answers)
            return PrCreationUnknown{};
        // The repeated id 1 is harmless here, as the test looks only at states and at the size of
        // the index.
        return PrCreationCreated{{context.repository.id, "web", context.scope.project_id, "Web", 1}};
    }

    bool lose_answers = false;
};

TEST(PrCreationAttempts, TheIndexNeverFillsUp)
{
    // Created attempts are pruned with their entries; readinesses answered with one live
    // attempt keep only the latest entry.
    for (bool const lose_answers : {false, true}) {
        SCOPED_TRACE(lose_answers ? "linked to one unknown attempt" : "created and pruned");
        auto accounts = std::make_shared<FakeAccounts>();
        accounts->account = std::optional(dana());
        auto repository = std::make_shared<InstantCreationRepository>();
        repository->lose_answers = lose_answers;
        auto monotonic = std::make_shared<ManualMonotonicClock>(MonotonicInstant(std::chrono::hours(1)));
        auto use_case = new_pr_creation_service(accounts, repository, std::make_shared<PrCacheInvalidator>(), monotonic,
                                                std::make_shared<ManualWallClock>());
        // One full cycle of preparing and submitting. If the preparation is not ready it returns a
        // refusal, so the caller's ASSERT stops the loop at that round.
        auto const round = [&](std::string const& source) {
            auto prepared = use_case->prepare_pr_creation_readiness(
                {creation_scope(), creation_repo_id(), source, "refs/heads/main"});
            EXPECT_TRUE(prepared && std::holds_alternative<PrCreationReady>(*prepared));
            if (!prepared || !std::holds_alternative<PrCreationReady>(*prepared))
                return PrCreationResult<PrCreationAttemptState>(std::unexpected(PrCreationRefusal::check_failed));
            return use_case->submit_pr_creation_attempt(creation_scope(), std::get<PrCreationReady>(*prepared).readiness_id,
                                                        "Title", "");
        };
        // The rounds take only 2 s on the clock, well short of the 60 s expiry. Old readinesses
        // therefore do not age out, and the index has to be kept small by other means.
        for (int i = 0; i < 2'000; ++i) {
            ASSERT_TRUE(round("refs/heads/feature").has_value()) << i;
            monotonic->advance(milliseconds(1));
        }
        {
            std::lock_guard lock(use_case->sessions().mutex);
            // Keeping one entry per round would leave 2,000 here.
            EXPECT_LE(use_case->sessions().maps.attempt_index.size(), 32U);
        }
        // Ends with a creation for another source branch, which the unknown attempt for the
        // feature branch does not cover. It must get an attempt of its own after all the earlier
        // rounds.
        repository->lose_answers = false;
        expect_state<PrCreationCreatedState>(round("refs/heads/other"));
    }
}

} // namespace
} // namespace brinkel::testing
