/*
 * Pins how comment threads are read from JSON, down to the comments inside them. Missing members
 * take defaults, so even an empty thread reads. The thread status and the comment type are kept as
 * the JSON value that was sent, since either may be a string or a number; interpreting them is
 * left to the code that uses the record.
 */
#include <gtest/gtest.h>

#include "infrastructure/ado/thread_records.hpp"
#include "tests/infrastructure/ado/record_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

TEST(ThreadRecords, StatusAndCommentTypeStayRaw)
{
    EXPECT_TRUE(read_ok<ThreadListResponse>("{}").value.empty());
    EXPECT_TRUE(read_ok<ThreadListResponse>("[]").value.empty());
    // The first thread sends its status and comment type as strings, the second as numbers, and
    // the third sends nothing.
    auto threads = read_ok<ThreadListResponse>(R"({"count":3,"value":[
        {"id":1,"status":"active","comments":[{"id":1,"author":{"id":"a","displayName":"A"},"content":"hi",
          "publishedDate":"2025-03-01T00:00:00Z","commentType":"text","isDeleted":true}]},
        {"id":2,"status":1,"comments":[{"commentType":2,"parentCommentId":1},[]]},
        {}
    ]})");
    ASSERT_EQ(threads.value.size(), 3u);
    auto const& first = threads.value[0];
    EXPECT_EQ(first.status, "active");
    ASSERT_EQ(first.comments.size(), 1u);
    EXPECT_EQ(first.comments[0].author->display_name, "A");
    EXPECT_EQ(first.comments[0].comment_type, "text");
    EXPECT_TRUE(first.comments[0].is_deleted);
    EXPECT_EQ(first.comments[0].published_date, "2025-03-01T00:00:00Z");
    EXPECT_FALSE(first.comments[0].last_updated_date);

    auto const& second = threads.value[1];
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.comments[0].comment_type, 2);
    EXPECT_EQ(second.comments[0].parent_comment_id, 1u);
    auto const& bare_comment = second.comments[1];
    // Both ids default to 0, so their sum is 0.
    EXPECT_EQ(bare_comment.id + bare_comment.parent_comment_id, 0u);
    EXPECT_FALSE(bare_comment.author);
    EXPECT_EQ(bare_comment.content, "");
    // A raw value that was not sent reads as JSON null, not as an empty optional, so it must be
    // tested with is_null.
    EXPECT_TRUE(bare_comment.comment_type.is_null());
    EXPECT_FALSE(bare_comment.is_deleted);

    auto const& bare = threads.value[2];
    EXPECT_EQ(bare.id, 0u);
    EXPECT_TRUE(bare.status.is_null());
    EXPECT_TRUE(bare.comments.empty());
}

TEST(ThreadRecords, FailuresNameTheirPlace)
{
    constexpr auto threads = &outcome<ThreadListResponse>;
    // Keeping status raw does not loosen the syntax: in nul} the reader wants a fourth letter and
    // meets the brace at column 24. A second status key is still refused, because status is a
    // declared member.
    FailureCase const cases[] = {
        {threads, R"({"value":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {threads, R"({"value":[{"comments":[{"content":null}]}]})", "invalid type: null, expected a string at line 1 column 38"},
        {threads, R"({"value":[{"id":-1}]})", "invalid value: integer `-1`, expected u32 at line 1 column 18"},
        {threads, R"({"value":[{"status":nul}]})", "expected ident at line 1 column 24"},
        {threads, R"({"value":[{"comments":null}]})", "invalid type: null, expected a sequence at line 1 column 26"},
        {threads, R"({"value":[{"comments":[{"isDeleted":"false"}]}]})", "invalid type: string \"false\", expected a boolean at line 1 column 43"},
        {threads, R"({"value":[{"comments":[{"author":{"id":5}}]}]})", "invalid type: integer `5`, expected a string at line 1 column 40"},
        {threads, R"({"value":[{"status":1,"status":1}]})", "duplicate field `status` at line 1 column 30"},
    };
    expect_outcomes(cases);
}

} // namespace
} // namespace brinkel::ado::testing
