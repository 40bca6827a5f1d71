/*
 * Checks the payload made from a tray snapshot for a given user: the workspace names, the badge
 * count, pull requests marked by whether they await that user, and failed builds. The snapshot and
 * the user id go through one mapping, whose result is examined by field and then as text.
 */
#include <gtest/gtest.h>

#include "application/commands/payloads/tray_payloads.hpp"
#include "support/json/writer.hpp"
#include "tests/application/commands/payload_test_support.hpp"

namespace brinkel::commands {
namespace {

using brinkel::testing::instant;

// A default snapshot writes null for the names but empty arrays for the lists, so a reader can
// loop over them without a null check.
TEST(TrayPayloads, WithoutWorkspaceEverythingIsEmpty)
{
    EXPECT_EQ(json::write_json(tray_snapshot_dto_from_state(TraySnapshot{}, "me")),
              R"({"org":null,"project":null,"badgeCount":0,"pullRequests":[],"failedBuilds":[]})");
}

TEST(TrayPayloads, SnapshotMarksWhatAwaitsTheSignedInUser)
{
    PullRequest awaiting;
    awaiting.id = 1;
    awaiting.reviewers = {{"me", "Me", ReviewerVote::no_vote, false}};
    awaiting.created_at = instant("2025-03-01T09:00:00Z");
    awaiting.repo_id = "r1";
    // Copied from the first pull request so that the two differ in id and reviewer alone. The
    // status is left at its default, which has to count as active for the first expectation to
    // hold.
    PullRequest unnamed_reviewer = awaiting;
    unnamed_reviewer.id = 2;
    unnamed_reviewer.reviewers = {{"", "Nobody", ReviewerVote::no_vote, false}};

    Build failed;
    failed.id = 77;
    failed.pipeline_id = 3;
    failed.status = BuildRunStatus::completed;
    failed.result = BuildResult::failed;

    TraySnapshot snapshot{"org", "proj", 1, {awaiting, unnamed_reviewer}, {failed}};
    auto const dto = tray_snapshot_dto_from_state(snapshot, "me");
    ASSERT_EQ(dto.pull_requests.size(), 2u);
    EXPECT_TRUE(dto.pull_requests[0].awaiting_my_vote);
    EXPECT_FALSE(dto.pull_requests[1].awaiting_my_vote) << "a reviewer without an id is not the user";
    ASSERT_EQ(dto.failed_builds.size(), 1u);
    EXPECT_EQ(dto.failed_builds[0].id, 77u);

    auto const text = json::write_json(dto);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind(R"({"org":"org","project":"proj","badgeCount":1,"pullRequests":[{"id":1,)", 0), 0u) << text;
    EXPECT_NE(text.find(R"(],"failedBuilds":[{"id":77,)"), std::string::npos) << text;
}

} // namespace
} // namespace brinkel::commands
