/*
 * Pins the JSON for a pull request's completion readiness and for the result of a completion
 * request. Domain values are filled in, mapped to a DTO and written, and the whole text is
 * compared. Absent values must stay visible as null or [], and the result's state word is derived
 * from a flag, not from the status beside it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "application/commands/payloads/pr_completion_mappings.hpp"
#include "support/json/writer.hpp"
#include "tests/application/commands/payload_test_support.hpp"

namespace brinkel::commands {
namespace {

using brinkel::testing::instant;

TEST(PrCompletionPayloads, ReadinessIsWrittenKeyForKey)
{
    CompletionReadiness readiness;
    readiness.state = CompletionReadinessState::blocked;
    readiness.source_commit_id = "abc";
    // One blocker has a policy name and the other has none; the missing name must keep its key
    // with null.
    readiness.blockers = {
        {PolicyBlockerKind::policy_running, "Build", "정책 평가가 진행 중입니다."},
        {PolicyBlockerKind::conflict, std::nullopt, "병합 충돌을 해결해 주세요."},
    };
    // Half a second is written with three digits, as .500.
    readiness.checked_at = instant("2025-03-01T09:05:07.5Z");
    EXPECT_EQ(json::write_json(completion_readiness_dto_from_readiness(readiness)),
              R"({"state":"blocked","sourceCommitId":"abc","blockers":[)"
              R"({"kind":"policy_running","policyName":"Build","message":"정책 평가가 진행 중입니다."},)"
              R"({"kind":"conflict","policyName":null,"message":"병합 충돌을 해결해 주세요."}],)"
              R"("checkedAt":"2025-03-01T09:05:07.500+00:00"})");

    // The commit id and blockers are left at their defaults, which must give null and an empty
    // array.
    CompletionReadiness ready;
    ready.state = CompletionReadinessState::ready;
    ready.checked_at = instant("2025-03-01T09:05:07Z");
    EXPECT_EQ(json::write_json(completion_readiness_dto_from_readiness(ready)),
              R"({"state":"ready","sourceCommitId":null,"blockers":[],"checkedAt":"2025-03-01T09:05:07+00:00"})");
}

TEST(PrCompletionPayloads, ResultStateFollowsTheCompletedFlagOnly)
{
    // Plain values only: a table holding strings trips a false warning of GCC's optimiser.
    struct Case {
        std::string_view name;
        bool completed;
        PrStatus status;
        PrMergeStatus merge_status;
        std::optional<std::string_view> merge_commit_id;
        std::string_view written;
    };
    // A set flag gives "completed" and a clear one gives "queued". The last row has them disagree:
    // the status and merge status report success, yet the state stays "queued" because the flag is
    // false.
    Case const cases[] = {
        {"completed", true, PrStatus::completed, PrMergeStatus::succeeded, "m1",
         R"({"prId":42,"state":"completed","status":"completed","mergeStatus":"succeeded","mergeCommitId":"m1"})"},
        {"accepted, merge pending", false, PrStatus::active, PrMergeStatus::queued, std::nullopt,
         R"({"prId":42,"state":"queued","status":"active","mergeStatus":"queued","mergeCommitId":null})"},
        {"not flagged though the status says completed", false, PrStatus::completed, PrMergeStatus::succeeded, std::nullopt,
         R"({"prId":42,"state":"queued","status":"completed","mergeStatus":"succeeded","mergeCommitId":null})"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        CompletionResult result{42, row.completed, row.status, row.merge_status, std::nullopt};
        // The table holds a view while the result takes an owning string, so the id is copied in
        // just when there is one.
        if (row.merge_commit_id)
            result.merge_commit_id = std::string(*row.merge_commit_id);
        EXPECT_EQ(json::write_json(completion_result_dto_from_result(result)), row.written);
    }
}

} // namespace
} // namespace brinkel::commands
