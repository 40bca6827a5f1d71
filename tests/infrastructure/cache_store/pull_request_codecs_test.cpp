#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "infrastructure/cache/pull_request_codecs.hpp"
#include "support/rfc3339.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {
namespace {

PullRequest sample_pull_request()
{
    PullRequest pr;
    pr.id = 42;
    pr.title = "Fix the build";
    pr.description = "Longer text";
    pr.author = "Ada";
    pr.source_branch = "feature/x";
    pr.target_branch = "main";
    pr.reviewers = {{"r1", "Bo", ReviewerVote::approved, true}, {"r2", "Cy", ReviewerVote::no_vote, false}};
    pr.build_status = PrBuildStatus::succeeded;
    pr.created_at = utc_instant_from_epoch_millis(1'700'000'000'123);
    pr.repo_id = "repo-1";
    pr.repository_name = "web";
    pr.project = "Proj";
    pr.web_url = "https://example.invalid/pr/42";
    pr.source_commit_id = "abc";
    pr.merge_status = PrMergeStatus::succeeded;
    return pr;
}

TEST(PullRequestCodecs, AListReadsBackUnchangedToTheMillisecond)
{
    std::vector<PullRequest> const list{sample_pull_request(), sample_pull_request()};
    auto payload = encode_pull_request_list(list);
    ASSERT_TRUE(payload.has_value());
    auto decoded = decode_pull_request_list(*payload);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, list);
}

TEST(PullRequestCodecs, RowRulesOnTheWayBack)
{
    struct Case {
        char const* name;
        std::string repository_name;
        std::int64_t created_at_ms;
        std::string expected_name;
        std::string expected_created_at;
    };
    Case const cases[] = {
        {"blank name takes the id", "   ", 0, "repo-1", "1970-01-01T00:00:00+00:00"},
        {"empty name takes the id", "", -1, "repo-1", "1969-12-31T23:59:59.999+00:00"},
        {"a name is kept as stored", " web ", 1'700'000'000'123, " web ", "2023-11-14T22:13:20.123+00:00"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PullRequestRec row = pull_request_rec_from(sample_pull_request());
        row.repository_name = c.repository_name;
        row.created_at_ms = c.created_at_ms;
        PullRequest const pr = pull_request_from_rec(std::move(row));
        EXPECT_EQ(pr.repository_name, c.expected_name);
        EXPECT_EQ(pr.repo_id, "repo-1");
        EXPECT_EQ(format_rfc3339_utc(pr.created_at), c.expected_created_at);
    }
}

TEST(PullRequestCodecs, APayloadThatDoesNotReadIsNoEntry)
{
    for (char const* payload : {"", "{}", "[{\"id\":1}]", "[1,2", "null"}) {
        SCOPED_TRACE(payload);
        EXPECT_FALSE(decode_pull_request_list(payload).has_value());
    }
}

} // namespace
} // namespace brinkel::cache
