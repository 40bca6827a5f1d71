/*
 * Pins the JSON text of batch sessions and their items, which are written straight from DTOs with
 * no mapping step in between. Both tests begin with one minimal queued item and change what they
 * need, so the untouched keys in the literals show the DTO's defaults. The status is an enum in
 * the DTO and a word in the output.
 */
#include <gtest/gtest.h>

#include "application/commands/payloads/batch_payloads.hpp"
#include "support/json/writer.hpp"

namespace brinkel::commands {
namespace {

BatchItemDto queued_item()
{
    // The status, vote and flags stay unset, so the expected "queued", 0 and false come from
    // BatchItemDto itself; changing a default there breaks these literals.
    BatchItemDto item;
    item.repo_id = "r1";
    item.pr_id = 42;
    item.title = "PR #42";
    item.repository_name = "r1";
    return item;
}

TEST(BatchPayloads, SessionWithAQueuedItem)
{
    BatchSessionDto session{"s-1", "2025-03-01T09:20:00+00:00", "김리뷰", {queued_item()}};
    EXPECT_EQ(json::write_json(session),
              R"({"sessionId":"s-1","expiresAt":"2025-03-01T09:20:00+00:00","reviewerName":"김리뷰","items":[)"
              R"({"repoId":"r1","prId":42,"title":"PR #42","repositoryName":"r1","sourceBranch":"","targetBranch":"",)"
              R"("sourceCommitId":null,"currentVote":0,"status":"queued","message":"","reasonCode":null,)"
              R"("retryAfterSeconds":null,"retryable":false,"stopQueue":false,"networkFailure":false,"cacheWarning":false}]})");
}

TEST(BatchPayloads, ThrottledAndUnsettledItems)
{
    auto throttled = queued_item();
    throttled.current_vote = -5;
    throttled.status = BatchItemStatus::failed;
    throttled.message = "요청이 너무 많습니다.";
    throttled.reason_code = "ADO_RATE_LIMITED";
    // Unset, this key is null, as in the session test; once set it is a plain number without
    // quotes.
    throttled.retry_after_seconds = 30;
    throttled.retryable = true;
    throttled.stop_queue = true;
    EXPECT_EQ(json::write_json(throttled),
              R"({"repoId":"r1","prId":42,"title":"PR #42","repositoryName":"r1","sourceBranch":"","targetBranch":"",)"
              R"("sourceCommitId":null,"currentVote":-5,"status":"failed","message":"요청이 너무 많습니다.",)"
              R"("reasonCode":"ADO_RATE_LIMITED","retryAfterSeconds":30,"retryable":true,"stopQueue":true,)"
              R"("networkFailure":false,"cacheWarning":false})");

    struct Case {
        BatchItemStatus status;
        std::string_view word;
    };
    Case const words[] = {
        {BatchItemStatus::already_approved, "alreadyApproved"},
        {BatchItemStatus::not_sent, "notSent"},
        {BatchItemStatus::needs_verification, "needsVerification"},
    };
    for (auto const& row : words) {
        SCOPED_TRACE(row.word);
        auto item = queued_item();
        item.status = row.status;
        auto const text = json::write_json(item);
        // The needle holds the key and the closing quote, so a match means the whole word and not
        // a longer one that starts the same way.
        EXPECT_NE(text.find(std::string(R"("status":")") + std::string(row.word) + "\""), std::string::npos) << text;
    }
}

} // namespace
} // namespace brinkel::commands
