/*
 * Checks how words from the service become domain enum members and which words go back out. Small
 * adapters give the mappings one shape, text in and text out, so a single table can cover
 * different enum types. An unknown word is not an error: depending on the mapping it yields a
 * fallback member, no member, or a cleared recognised flag. Separate tests cover what that shape
 * cannot express, such as absent texts, numeric votes and lists of build states.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "domain/build_enums.hpp"
#include "domain/front_end_enums.hpp"
#include "domain/pull_request_enums.hpp"

namespace brinkel {
namespace {

// A mapping's outcome as the word it yields, "-" for no member.
template <class E>
std::string word_or_dash(std::optional<E> member)
{
    return member ? std::string(word_of(*member)) : "-";
}

struct TextCase {
    std::string_view input;
    std::string (*map)(std::string_view);
    char const* expected;
};

// word_or_dash deduces its enum from a std::optional, and deduction ignores conversions, so a
// mapping that returns a bare member has to be wrapped first. The build result and record kind
// mappings return an optional already and can answer with no member.
std::string pr_status(std::string_view text) { return word_or_dash(std::optional(pr_status_from_service(text))); }
std::string merge_status(std::string_view text) { return word_or_dash(std::optional(pr_merge_status_from_service(text))); }
// The text may join several changes, and a rename among them wins: "delete, sourceRename" gives
// rename.
std::string change_type(std::string_view text) { return word_or_dash(std::optional(file_change_type_from_service(text))); }
// Case, a space and an apostrophe do not matter, so "WON'T FIX" matches, but "won't-fix" fails on
// its hyphen.
std::string thread_status(std::string_view text) { return word_or_dash(std::optional(pr_thread_status_from_service(text))); }
// Here an underscore is tolerated but a space is not: "Code_Change" matches and "code change"
// gives unknown.
std::string comment_kind(std::string_view text) { return word_or_dash(std::optional(pr_comment_kind_from_service(text))); }
std::string run_status(std::string_view text) { return word_or_dash(std::optional(build_run_status_from_service(text))); }
std::string build_result(std::string_view text) { return word_or_dash(build_result_from_service(text)); }
std::string queue_status(std::string_view text) { return word_or_dash(std::optional(pipeline_queue_status_from_service(text))); }
std::string record_kind(std::string_view text) { return word_or_dash(timeline_record_kind_from_service(text)); }

// Adds the recognised flag to the word, so that a fallback can be told from a real match:
// "waiting" reads "pending (warn)".
std::string record_state(std::string_view text)
{
    auto reading = timeline_record_state_from_service(text);
    return std::string(word_of(reading.state)) + (reading.recognised ? "" : " (warn)");
}

// Two kinds of empty answer must stay apart: "none" is a known word without a result and gives
// "-", while "exploded" gives "- (warn)".
std::string record_result(std::string_view text)
{
    auto reading = timeline_record_result_from_service(text);
    return word_or_dash(reading.result) + (reading.recognised ? "" : " (warn)");
}

TEST(ServiceWords, ServiceTextsMapToMembersWithoutFailing)
{
    // Each mapping has its own tolerance, and the near misses pin it down. A pull request status
    // of "Completed" falls back to active because of its capital, and a run status of
    // "in_progress", the word used on this side, falls back to not_started. "partiallySucceeded"
    // stays partially_succeeded for a build but becomes succeeded_with_issues for a timeline
    // record.
    TextCase const cases[] = {
        {"completed", &pr_status, "completed"},
        {"abandoned", &pr_status, "abandoned"},
        {"Completed", &pr_status, "active"},
        {"notSet", &pr_status, "active"},
        {"rejectedByPolicy", &merge_status, "rejected_by_policy"},
        {"failure", &merge_status, "failure"},
        {"rejected_by_policy", &merge_status, "not_set"},
        {"", &merge_status, "not_set"},
        {"ADD", &change_type, "add"},
        {"delete, sourceRename", &change_type, "rename"},
        {"edit, rename", &change_type, "rename"},
        {"Delete", &change_type, "delete"},
        {"edit", &change_type, "edit"},
        {"encoding", &change_type, "edit"},
        {"WontFix", &thread_status, "wont_fix"},
        {"WON'T FIX", &thread_status, "wont_fix"},
        {"won't-fix", &thread_status, "unknown"},
        {"By Design", &thread_status, "by_design"},
        {"byDesign", &thread_status, "by_design"},
        {"Pending", &thread_status, "pending"},
        {"2", &thread_status, "unknown"},
        {"CodeChange", &comment_kind, "code_change"},
        {"Code_Change", &comment_kind, "code_change"},
        {"System", &comment_kind, "system"},
        {"code change", &comment_kind, "unknown"},
        {"inProgress", &run_status, "in_progress"},
        {"cancelling", &run_status, "canceling"},
        {"canceling", &run_status, "canceling"},
        {"postponed", &run_status, "not_started"},
        {"in_progress", &run_status, "not_started"},
        {"cancelled", &build_result, "canceled"},
        {"partiallySucceeded", &build_result, "partially_succeeded"},
        {"none", &build_result, "-"},
        {"", &build_result, "-"},
        {"paused", &queue_status, "paused"},
        {"Paused", &queue_status, "unknown"},
        {"Stage", &record_kind, "stage"},
        {"Task", &record_kind, "task"},
        {"stage", &record_kind, "-"},
        {"Checkpoint", &record_kind, "-"},
        {"inProgress", &record_state, "in_progress"},
        {"completed", &record_state, "completed"},
        {"waiting", &record_state, "pending (warn)"},
        {"partiallySucceeded", &record_result, "succeeded_with_issues"},
        {"succeededWithIssues", &record_result, "succeeded_with_issues"},
        {"cancelled", &record_result, "canceled"},
        {"none", &record_result, "-"},
        {"skipped", &record_result, "skipped"},
        {"exploded", &record_result, "- (warn)"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(row.map(row.input), row.expected);
    }
}

// The adapters take a string_view, so a missing text cannot be a table row and needs its own test.
TEST(ServiceWords, AbsentTimelineTextsAreToldApart)
{
    // No result at all is normal; no state at all is as odd as an unknown one.
    auto result = timeline_record_result_from_service(std::nullopt);
    EXPECT_FALSE(result.result.has_value());
    EXPECT_TRUE(result.recognised);
    auto state = timeline_record_state_from_service(std::nullopt);
    EXPECT_EQ(state.state, TimelineRecordState::pending);
    EXPECT_FALSE(state.recognised);
}

TEST(ServiceWords, ReviewerVotesCarryTheServiceValue)
{
    struct Case {
        std::int64_t vote;
        ReviewerVote member;
        bool approving;
    };
    // 7 and -11 are not known votes; both fall back to no_vote rather than to the nearest member.
    Case const cases[] = {
        {10, ReviewerVote::approved, true},
        {5, ReviewerVote::approved_with_suggestions, true},
        {0, ReviewerVote::no_vote, false},
        {-5, ReviewerVote::waiting_for_author, false},
        {-10, ReviewerVote::rejected, false},
        {7, ReviewerVote::no_vote, false},
        {-11, ReviewerVote::no_vote, false},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.vote);
        auto const member = reviewer_vote_from_service(row.vote);
        EXPECT_EQ(member, row.member);
        EXPECT_EQ(is_approving(member), row.approving);
        // The way back only works for known votes: 7 became no_vote, whose value is 0, so such
        // rows are left out. A real vote of 0 is still checked.
        if (member != ReviewerVote::no_vote || row.vote == 0) {
            EXPECT_EQ(reviewer_vote_value(member), row.vote);
        }
    }
}

TEST(ServiceWords, BuildStatusFollowsTheStatusEntriesInOrder)
{
    struct Case {
        std::vector<std::string_view> states;
        PrBuildStatus expected;
    };
    // In these rows a failed or error entry gives failed wherever it stands; without one, a
    // pending, notApplicable or notSet entry gives in_progress even beside succeeded. Case
    // matters, so "Succeeded" and "Failed" count for nothing and that list ends as none.
    Case const cases[] = {
        {{}, PrBuildStatus::none},
        {{"succeeded"}, PrBuildStatus::succeeded},
        {{"succeeded", "pending"}, PrBuildStatus::in_progress},
        {{"pending", "succeeded"}, PrBuildStatus::in_progress},
        {{"pending", "failed", "succeeded"}, PrBuildStatus::failed},
        {{"succeeded", "error", "pending"}, PrBuildStatus::failed},
        {{"notApplicable"}, PrBuildStatus::in_progress},
        {{"notSet", "succeeded"}, PrBuildStatus::in_progress},
        {{"Succeeded", "Failed", "unknownState"}, PrBuildStatus::none},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.states));
        EXPECT_EQ(pr_build_status_from_states(row.states), row.expected);
        // The function takes lists of views and of owning strings, and both must give the same
        // answer.
        std::vector<std::string> owned(row.states.begin(), row.states.end());
        EXPECT_EQ(pr_build_status_from_states(owned), row.expected);
    }
}

// The filter words are shortened and the merge words are camel case, as with assigned_to_me and
// "assigned" or rebase_merge and "rebaseMerge", so the enumerator names cannot stand in for them.
TEST(ServiceWords, WordsSentOnwardFromTheFrontEndsEnumerations)
{
    EXPECT_EQ(pr_filter_cache_word(PrFilterDto::assigned_to_me), "assigned");
    EXPECT_EQ(pr_filter_cache_word(PrFilterDto::created_by_me), "created");
    EXPECT_EQ(pr_filter_cache_word(PrFilterDto::all_active), "all");
    EXPECT_EQ(merge_strategy_service_word(MergeStrategyDto::no_fast_forward), "noFastForward");
    EXPECT_EQ(merge_strategy_service_word(MergeStrategyDto::squash), "squash");
    EXPECT_EQ(merge_strategy_service_word(MergeStrategyDto::rebase), "rebase");
    EXPECT_EQ(merge_strategy_service_word(MergeStrategyDto::rebase_merge), "rebaseMerge");
    EXPECT_TRUE(can_requeue(BuildRunStatus::completed));
    EXPECT_FALSE(can_requeue(BuildRunStatus::canceling));
    EXPECT_FALSE(can_requeue(BuildRunStatus::in_progress));
}

} // namespace
} // namespace brinkel
