/*
 * Checks when a pull request waits for a given user's vote, and how many in a list do. The first
 * table runs the predicate over status, reviewers and user id; the second runs the count over
 * whole lists, built with the same reviewer helper. In both, a pull request counts when it is
 * active and has an entry with exactly the user's id and no vote yet.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/awaiting_vote.hpp"

namespace brinkel {
namespace {

// Sets just the id and the vote; the other fields keep their defaults, so a row depends on nothing
// else.
PrReviewer reviewer(std::string id, ReviewerVote vote)
{
    PrReviewer result;
    result.id = std::move(id);
    result.vote = vote;
    return result;
}

TEST(AwaitsVoteOf, Table)
{
    struct Row {
        char const* name;
        PrStatus status;
        std::vector<PrReviewer> reviewers;
        char const* user_id;
        bool awaits;
    };
    // Each row that expects false differs from an awaiting one in a single respect, such as the
    // status, the vote or the id, so a failure points at the condition that broke. The last row
    // shows that the search may not stop at the user's first entry: the approved one comes first
    // and the open one still decides.
    std::vector<Row> const rows = {
        {"active, user has not voted", PrStatus::active, {reviewer("u-1", ReviewerVote::no_vote)}, "u-1", true},
        {"user found after others", PrStatus::active,
         {reviewer("u-2", ReviewerVote::approved), reviewer("u-1", ReviewerVote::no_vote)}, "u-1", true},
        {"no reviewers", PrStatus::active, {}, "u-1", false},
        {"someone else has not voted", PrStatus::active, {reviewer("u-2", ReviewerVote::no_vote)}, "u-1", false},
        {"approved", PrStatus::active, {reviewer("u-1", ReviewerVote::approved)}, "u-1", false},
        {"approved with suggestions", PrStatus::active,
         {reviewer("u-1", ReviewerVote::approved_with_suggestions)}, "u-1", false},
        {"waiting for author", PrStatus::active, {reviewer("u-1", ReviewerVote::waiting_for_author)}, "u-1", false},
        {"rejected", PrStatus::active, {reviewer("u-1", ReviewerVote::rejected)}, "u-1", false},
        {"completed", PrStatus::completed, {reviewer("u-1", ReviewerVote::no_vote)}, "u-1", false},
        {"abandoned", PrStatus::abandoned, {reviewer("u-1", ReviewerVote::no_vote)}, "u-1", false},
        // Byte for byte: a reviewer id in another case is someone else here.
        {"id in other case", PrStatus::active, {reviewer("U-1", ReviewerVote::no_vote)}, "u-1", false},
        {"id a prefix of the user's", PrStatus::active, {reviewer("u-", ReviewerVote::no_vote)}, "u-1", false},
        {"same id twice, one still open", PrStatus::active,
         {reviewer("u-1", ReviewerVote::approved), reviewer("u-1", ReviewerVote::no_vote)}, "u-1", true},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        PullRequest pull_request;
        pull_request.status = row.status;
        pull_request.reviewers = row.reviewers;
        EXPECT_EQ(awaits_vote_of(pull_request, row.user_id), row.awaits);
    }
}

// Draft defaults to false, so a row has to ask for a draft by name of the third argument's place,
// as "a draft counts" does.
PullRequest awaiting(PrStatus status, std::vector<PrReviewer> reviewers, bool draft = false)
{
    PullRequest pull_request;
    pull_request.status = status;
    pull_request.reviewers = std::move(reviewers);
    pull_request.is_draft = draft;
    return pull_request;
}

TEST(CountPrsAwaitingReview, Table)
{
    // A lambda rather than one shared vector, because awaiting takes its reviewers by value and
    // moves them into the pull request.
    auto const open_vote = [] { return std::vector{reviewer("u-1", ReviewerVote::no_vote)}; };
    struct Row {
        char const* name;
        std::vector<PullRequest> pull_requests;
        char const* user_id;
        std::uint32_t count;
    };
    // The count is per pull request, not per reviewer entry: the row with one approved and one
    // open entry for u-1 gives 1. A completed pull request adds 0 even with an open vote, so the
    // second row gives 1 out of 2.
    std::vector<Row> const rows = {
        {"two active, both awaiting", {awaiting(PrStatus::active, open_vote()), awaiting(PrStatus::active, open_vote())},
         "u-1", 2},
        {"one of them completed", {awaiting(PrStatus::active, open_vote()), awaiting(PrStatus::completed, open_vote())},
         "u-1", 1},
        {"a draft counts", {awaiting(PrStatus::active, open_vote(), true)}, "u-1", 1},
        {"case differs", {awaiting(PrStatus::active, {reviewer("U-1", ReviewerVote::no_vote)})}, "u-1", 0},
        {"two entries of the user count once",
         {awaiting(PrStatus::active, {reviewer("u-1", ReviewerVote::approved), reviewer("u-1", ReviewerVote::no_vote)})},
         "u-1", 1},
        {"empty list", {}, "u-1", 0},
        // A reviewer entry without an id must not make a signed-out user awaited.
        {"empty user id", {awaiting(PrStatus::active, {reviewer("", ReviewerVote::no_vote)})}, "", 0},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(count_prs_awaiting_review(row.pull_requests, row.user_id), row.count);
    }
}

} // namespace
} // namespace brinkel
