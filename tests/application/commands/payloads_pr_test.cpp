/*
 * Checks how pull request records become list item, detail and small action payloads, both as
 * exact JSON text and as derived values such as vote flags and approval counts. Most tests take a
 * fresh sample record, change the fields under test, pass it through a mapping and then compare
 * fields or the output of json::write_json. The expected list item text also forms the head of the
 * expected detail, so a change to the sample or to the key order affects both tests. A separate
 * streaming path for lists is held to the same bytes as the mapping path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "application/commands/payloads/list_helpers.hpp"
#include "application/commands/payloads/pr_mappings.hpp"
#include "application/commands/payloads/pr_payloads.hpp"
#include "support/json/writer.hpp"
#include "tests/application/commands/payload_test_support.hpp"

namespace brinkel::commands {
namespace {

using brinkel::testing::instant;

// Returned by value, so each test can alter its own copy. The description, the merge commit id and
// the draft flag are not set here, which is why the detail test expects null, null and false for
// them. "me" is a reviewer without a vote on an active pull request, so awaitingMyVote is true,
// and Lee's approval gives 1 approved of 2 reviewers.
PullRequest sample_pull_request()
{
    PullRequest pr;
    pr.id = 42;
    pr.title = "Fix \"login\"";
    pr.author = "Kim";
    pr.source_branch = "feature/x";
    pr.target_branch = "main";
    pr.status = PrStatus::active;
    pr.reviewers = {
        {"u-1", "Lee", ReviewerVote::approved, true},
        {"me", "Me", ReviewerVote::no_vote, false},
    };
    pr.build_status = PrBuildStatus::in_progress;
    pr.created_at = instant("2025-03-01T09:05:07.120Z");
    pr.repo_id = "r1";
    pr.repository_name = "app";
    pr.project = "proj";
    pr.web_url = "https://dev.azure.com/o/proj/_git/app/pullrequest/42";
    pr.source_commit_id = "abc";
    pr.merge_status = PrMergeStatus::conflicts;
    return pr;
}

// Expected text for the sample as seen by user "me". The adjacent literals are joined without a
// separator, so each piece has to end with its own comma. The creation time changes form on the
// way: "Z" becomes "+00:00" while the fraction .120 stays.
constexpr std::string_view sample_list_item_json =
    R"({"id":42,"title":"Fix \"login\"","author":"Kim","sourceBranch":"feature/x","targetBranch":"main",)"
    R"("status":"active","buildStatus":"in_progress","approvedCount":1,"reviewerCount":2,)"
    R"("createdAt":"2025-03-01T09:05:07.120+00:00","repoId":"r1","repositoryName":"app","project":"proj",)"
    R"("webUrl":"https://dev.azure.com/o/proj/_git/app/pullrequest/42","awaitingMyVote":true})";

TEST(PrPayloads, ListItemIsWrittenKeyForKey)
{
    EXPECT_EQ(json::write_json(pr_list_item_from_record(sample_pull_request(), "me")), sample_list_item_json);
}

TEST(PrPayloads, DetailRepeatsTheListItemThenAddsItsOwnKeys)
{
    std::string expected(sample_list_item_json);
    expected.pop_back(); // the detail continues the list item's object
    // A vote of no_vote appears as a word in the reviewer entry and as the number 0 in myVote,
    // which is taken from the entry whose id is "me".
    expected += R"(,"description":null,"reviewers":[{"id":"u-1","displayName":"Lee","vote":"approved","isRequired":true},)"
                R"({"id":"me","displayName":"Me","vote":"no_vote","isRequired":false}],"isDraft":false,)"
                R"("sourceCommitId":"abc","mergeStatus":"conflicts","mergeCommitId":null,"myVote":0})";
    EXPECT_EQ(json::write_json(pr_detail_from_record(sample_pull_request(), "me")), expected);
}

// The ids run 42 then 7, so sorting by id would break the expectations: items have to keep the
// order of the records.
TEST(PrPayloads, ListOfItemsIsAnArrayInListOrder)
{
    auto first = sample_pull_request();
    auto second = sample_pull_request();
    second.id = 7;
    std::vector<PullRequest> const pull_requests{first, second};
    auto const items = collect_pr_list_item_dtos(pull_requests, "me");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 42u);
    EXPECT_EQ(items[1].id, 7u);
    EXPECT_TRUE(items[1].awaiting_my_vote) << "the user id reaches every item";
    EXPECT_EQ(json::write_json(std::vector<PrListItemDto>{}), "[]");
}

// The expected text comes from the mapping path rather than from a literal, so this test proves
// that both paths agree, while the key-for-key tests fix what the format is. The last sample text
// needs its explicit length of 11, because building a string from the bare literal would stop at
// the embedded NUL after "nul ".
TEST(PrPayloads, AListsTextIsTheJsonOfItsItemsWrittenOneByOne)
{
    // Texts that grow and shrink from one item to the next (the item's buffers are reused),
    // escapes, letters beyond ASCII, bytes that are not UTF-8, a blank repository name, and
    // times with every length of fraction: the streamed text must not tell them apart.
    std::string const texts[] = {"", "a", "Fix \"login\" \\ now\n", "\xED\x95\x9C\xEA\xB8\x80 \xF0\x9F\x98\x80",
                                 "bad \xFF byte", std::string(300, 'x'), std::string("nul \0 and \x1f", 11)};
    std::chrono::nanoseconds const fractions[] = {std::chrono::nanoseconds(0), std::chrono::milliseconds(120),
                                                  std::chrono::microseconds(5), std::chrono::nanoseconds(7)};
    std::vector<PullRequest> pull_requests;
    // The divisors 1, 2, 3, 5 and 7 move the fields through the seven texts at different speeds,
    // so neighbouring records combine them differently. Record 10 has title text 3, author text 5,
    // source branch text 3, web address text 1 and, as a multiple of 5, a blank repository name.
    for (std::uint32_t i = 0; i < 700; ++i) {
        auto pr = sample_pull_request();
        pr.id = i;
        pr.title = texts[i % std::size(texts)];
        pr.author = texts[(i / 2) % std::size(texts)];
        pr.source_branch = texts[(i / 3) % std::size(texts)];
        pr.repository_name = i % 5 == 0 ? " " : texts[(i / 5) % std::size(texts)];
        pr.web_url = texts[(i / 7) % std::size(texts)];
        // The sample already carries 120 ms, so the four fractions give .120, .240, .120005 and
        // .120000007 seconds, which is 3, 6 and 9 digits in the written time. The hours move the
        // date without touching the fraction; the largest product, 699 * 37 = 25863, is far from
        // overflowing.
        pr.created_at += std::chrono::hours(i * 37) + fractions[i % std::size(fractions)];
        // Every fourth record has no reviewers, which mixes zero counts and a false awaitingMyVote
        // in among the others.
        if (i % 4 == 0)
            pr.reviewers.clear();
        pull_requests.push_back(std::move(pr));
    }
    EXPECT_EQ(pr_list_items_json(PullRequestRecords(pull_requests), "me"),
              json::write_json(collect_pr_list_item_dtos(pull_requests, "me")));
    // With no records the streamed text still has to be a complete array.
    EXPECT_EQ(pr_list_items_json(PullRequestRecords({}), "me"), "[]");
}

// One row of the vote table: a pull request state, its reviewers and the asking user, with the two
// values derived from them. my_vote is signed because rejecting votes are negative; 0 stands both
// for a reviewer who has not voted and for a user who is no reviewer.
struct VoteCase {
    std::string name;
    PrStatus status;
    std::vector<PrReviewer> reviewers;
    std::string user_id;
    bool awaiting_my_vote;
    std::int8_t my_vote;
};

// Name and required flag are fixed because the rows differ in id and vote alone.
PrReviewer reviewer(std::string id, ReviewerVote vote) { return {std::move(id), "name", vote, false}; }

// Two different matching rules are held apart here. Awaiting needs an active pull request and a
// no_vote entry whose id equals the user's exactly, so "ME" does not count for "me". myVote folds
// ASCII letters and takes the first match: "Me" approved before "me" rejected gives 10, not -10.
// In "ÉVA" against "éva" the V and A fold, but the accented letter does not, so the result is 0.
TEST(PrPayloads, TheUsersOwnVote)
{
    using enum ReviewerVote;
    std::vector<VoteCase> const cases = {
        {"no reviewers", PrStatus::active, {}, "me", false, 0},
        {"the user has not voted", PrStatus::active, {reviewer("me", no_vote)}, "me", true, 0},
        {"a completed pull request never awaits", PrStatus::completed, {reviewer("me", no_vote)}, "me", false, 0},
        {"an abandoned pull request never awaits", PrStatus::abandoned, {reviewer("me", no_vote)}, "me", false, 0},
        {"another reviewer has not voted", PrStatus::active, {reviewer("you", no_vote), reviewer("me", approved)}, "me", false, 10},
        {"awaiting needs the exact id", PrStatus::active, {reviewer("ME", no_vote)}, "me", false, 0},
        {"a longer id is another id", PrStatus::active, {reviewer("me2", no_vote)}, "me", false, 0},
        {"myVote ignores ASCII case", PrStatus::active, {reviewer("ME", waiting_for_author)}, "me", false, -5},
        {"myVote takes the first match", PrStatus::active, {reviewer("Me", approved), reviewer("me", rejected)}, "me", false, 10},
        {"approved with suggestions", PrStatus::active, {reviewer("me", approved_with_suggestions)}, "me", false, 5},
        {"rejected", PrStatus::active, {reviewer("me", rejected)}, "me", false, -10},
        {"only ASCII letters fold", PrStatus::active, {reviewer("ÉVA", rejected)}, "éva", false, 0},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto pr = sample_pull_request();
        pr.status = row.status;
        pr.reviewers = row.reviewers;
        auto const detail = pr_detail_from_record(pr, row.user_id);
        EXPECT_EQ(detail.awaiting_my_vote, row.awaiting_my_vote);
        // The list item and the detail must give the same answer, or one pull request would look
        // different in the two views.
        EXPECT_EQ(pr_list_item_from_record(pr, row.user_id).awaiting_my_vote, row.awaiting_my_vote);
        EXPECT_EQ(detail.my_vote, row.my_vote);
        EXPECT_EQ(detail.reviewers.size(), row.reviewers.size());
    }
}

// Of the five votes, approved and approved_with_suggestions count as approvals, giving 2, while
// all five reviewers enter the total.
TEST(PrPayloads, ApprovedCountCountsBothApprovingVotes)
{
    using enum ReviewerVote;
    auto pr = sample_pull_request();
    pr.reviewers = {reviewer("a", approved), reviewer("b", approved_with_suggestions), reviewer("c", no_vote),
                    reviewer("d", waiting_for_author), reviewer("e", rejected)};
    auto const item = pr_list_item_from_record(pr, "me");
    EXPECT_EQ(item.approved_count, 2u);
    EXPECT_EQ(item.reviewer_count, 5u);
}

// A name made up of Unicode white space falls back to the sample's repository id "r1"; a name with
// any other content is shown untrimmed. Bytes that are not valid UTF-8 count as content: 0xC2 is a
// lead byte without its continuation, and 0xC0 0xA0 would decode to 0x20, a space, only if
// overlong forms were accepted.
TEST(PrPayloads, BlankRepositoryNameShowsTheRepositoryId)
{
    struct Case {
        std::string name;
        std::string repository_name;
        std::string shown;
    };
    std::vector<Case> const cases = {
        {"a name", "app", "app"},
        {"empty", "", "r1"},
        {"spaces", "   ", "r1"},
        {"ideographic space and tab", "\u3000\t", "r1"},
        {"no-break and line separator", "\u00A0\u2028", "r1"},
        {"surrounding blanks are kept", " app ", " app "},
        {"zero width space is no white space", "\u200B", "\u200B"},
        {"a stray byte is content", "\xC2", "\xC2"},
        {"an overlong space is content", "\xC0\xA0", "\xC0\xA0"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto pr = sample_pull_request();
        pr.repository_name = row.repository_name;
        EXPECT_EQ(pr_list_item_from_record(pr, "me").repository_name, row.shown);
    }
}

// Times are converted to UTC before writing, so 14:00 at +02:00 becomes 12:00 at +00:00. A zero
// fraction is dropped, while .250 keeps its three digits.
TEST(PrPayloads, CreationTimeIsRfc3339WithNumericOffset)
{
    struct Case {
        std::string created;
        std::string written;
    };
    std::vector<Case> const cases = {
        {"2025-06-30T12:00:00.000Z", "2025-06-30T12:00:00+00:00"},
        {"2025-06-30T12:00:00.250Z", "2025-06-30T12:00:00.250+00:00"},
        {"2025-06-30T14:00:00+02:00", "2025-06-30T12:00:00+00:00"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.created);
        auto pr = sample_pull_request();
        pr.created_at = instant(row.created);
        EXPECT_EQ(pr_list_item_from_record(pr, "me").created_at, row.written);
    }
}

TEST(PrPayloads, DetailWithoutOptionalTextsWritesNulls)
{
    auto pr = sample_pull_request();
    pr.reviewers.clear();
    pr.source_commit_id.reset();
    pr.description = "Line 1\nLine 2";
    pr.merge_commit_id = "m1";
    auto const text = json::write_json(pr_detail_from_record(pr, "me"));
    // The raw literal holds a backslash and an n, the JSON escape for the real line break in the
    // description. Searching from the description up to the closing brace leaves out the list item
    // keys, which other tests cover.
    EXPECT_NE(text.find(R"("description":"Line 1\nLine 2","reviewers":[],"isDraft":false,"sourceCommitId":null,)"
                        R"("mergeStatus":"conflicts","mergeCommitId":"m1","myVote":0})"),
              std::string::npos)
        << text;
}

TEST(PrPayloads, SmallPayloadsAreWrittenKeyForKey)
{
    EXPECT_EQ(json::write_json(PrSidebarSummaryDto{12, 3, "2025-03-01T09:05:07+00:00"}),
              R"({"totalActive":12,"awaitingMyVote":3,"updatedAt":"2025-03-01T09:05:07+00:00"})");
    EXPECT_EQ(json::write_json(VoteResultDto{42, ReviewerVote::waiting_for_author, "2025-03-01T09:05:07+00:00"}),
              R"({"prId":42,"appliedVote":"waiting_for_author","updatedAt":"2025-03-01T09:05:07+00:00"})");
    // 4294967295 is the largest 32-bit unsigned value; passing through a signed 32-bit type would
    // change the number.
    EXPECT_EQ(json::write_json(OpenPullRequestPayload{4294967295u, "r1", "proj"}),
              R"({"prId":4294967295,"repoId":"r1","project":"proj"})");
}

} // namespace
} // namespace brinkel::commands
