/*
 * Checks how comment threads of a pull request become payloads, above all which comment counts as
 * the root and whether a reply is allowed. A small helper builds comments, the tests group them
 * into threads, and the mapping runs on one thread or on a whole list before the result is
 * compared by field or as JSON text. The fetch time is not part of a thread; it is put on the list
 * payload beside the mapped threads.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "application/commands/payloads/list_helpers.hpp"
#include "application/commands/payloads/pr_thread_mappings.hpp"
#include "support/json/writer.hpp"
#include "tests/application/commands/payload_test_support.hpp"

namespace brinkel::commands {
namespace {

using brinkel::testing::instant;

// A parent of 0 marks a top-level comment. Author, content and times keep their defaults, since
// choosing the root depends on the four values passed here.
PrThreadComment comment(std::uint32_t id, std::uint32_t parent, PrCommentKind kind, bool deleted = false)
{
    PrThreadComment c;
    c.id = id;
    c.parent_comment_id = parent;
    c.kind = kind;
    c.deleted = deleted;
    return c;
}

TEST(PrThreadPayloads, ThreadListIsWrittenKeyForKey)
{
    auto opening = comment(1, 0, PrCommentKind::text);
    opening.author = PrCommentAuthor{"u-1", "Lee"};
    opening.content = "Why \"this\"?";
    opening.published_at = instant("2025-03-01T09:05:07.250Z");
    opening.truncated = true;
    auto reply = comment(2, 1, PrCommentKind::text);
    reply.content = "Because";
    reply.published_at = instant("2025-03-01T10:00:00Z");
    reply.updated_at = instant("2025-03-01T10:00:00.000001Z");

    PrThreadListDto list;
    list.threads = collect_pr_thread_dtos(std::vector<PrThread>{{9, PrThreadStatus::active, {opening, reply}}});
    list.fetched_at = "2025-03-01T11:00:00+00:00";
    EXPECT_EQ(json::write_json(list),
              R"({"threads":[{"id":9,"status":"active","comments":[)"
              R"({"id":1,"parentCommentId":0,"author":{"id":"u-1","displayName":"Lee"},"content":"Why \"this\"?",)"
              R"("publishedAt":"2025-03-01T09:05:07.250+00:00","updatedAt":null,"kind":"text","deleted":false,"truncated":true},)"
              R"({"id":2,"parentCommentId":1,"author":null,"content":"Because","publishedAt":"2025-03-01T10:00:00+00:00",)"
              R"("updatedAt":"2025-03-01T10:00:00.000001+00:00","kind":"text","deleted":false,"truncated":false}],)"
              R"("replyAllowed":true,"rootCommentId":1}],"fetchedAt":"2025-03-01T11:00:00+00:00"})");
}

// The root is the first comment that is top-level, of kind text and not deleted. With comment 1
// deleted and comment 2 top-level, the root is 2; a text reply to a system comment has parent 1
// and so gives no root. A reply needs both a root and an active thread, which is why a fixed
// thread keeps root 1 but refuses replies.
TEST(PrThreadPayloads, RootCommentAndReplies)
{
    using enum PrCommentKind;
    struct Case {
        std::string name;
        PrThreadStatus status;
        std::vector<PrThreadComment> comments;
        std::optional<std::uint32_t> root;
        bool reply_allowed;
    };
    std::vector<Case> const cases = {
        {"no comments", PrThreadStatus::active, {}, std::nullopt, false},
        {"a system comment and a reply to it", PrThreadStatus::active, {comment(1, 0, system), comment(2, 1, text)}, std::nullopt, false},
        {"the first top-level text comment is deleted", PrThreadStatus::active,
         {comment(1, 0, text, true), comment(2, 0, text)}, 2, true},
        {"a code change is no root", PrThreadStatus::active, {comment(1, 0, code_change), comment(3, 0, text)}, 3, true},
        {"a root in a fixed thread", PrThreadStatus::fixed, {comment(1, 0, text)}, 1, false},
        {"a root in a pending thread", PrThreadStatus::pending, {comment(1, 0, text)}, 1, false},
        {"an unknown kind is no root", PrThreadStatus::active, {comment(1, 0, unknown)}, std::nullopt, false},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto const dto = pr_thread_dto_from_thread(PrThread{5, row.status, row.comments});
        EXPECT_EQ(dto.root_comment_id, row.root);
        EXPECT_EQ(dto.reply_allowed, row.reply_allowed);
        EXPECT_EQ(dto.comments.size(), row.comments.size()) << "deleted comments stay listed";
    }
    // A missing root is written as null, so the key is present even for a thread without comments.
    auto const empty = json::write_json(pr_thread_dto_from_thread(PrThread{5, PrThreadStatus::closed, {}}));
    EXPECT_EQ(empty, R"({"id":5,"status":"closed","comments":[],"replyAllowed":false,"rootCommentId":null})");
}

TEST(PrThreadPayloads, EmptyListStillCarriesItsTime)
{
    EXPECT_EQ(json::write_json(PrThreadListDto{{}, "2025-03-01T11:00:00+00:00"}),
              R"({"threads":[],"fetchedAt":"2025-03-01T11:00:00+00:00"})");
}

} // namespace
} // namespace brinkel::commands
