/*
 * Feeds raw header lines, CRLF included, to a reader that keeps state between calls, then asks it
 * for the retry delay and the continuation token. Line order matters: the first value of a header
 * wins within one response.
 */
#include <gtest/gtest.h>

#include "infrastructure/http/response_head.hpp"

namespace brinkel::http {
namespace {

TEST(ResponseHead, TakesTheFirstValueOfEachHeader)
{
    ResponseHeadReader head;
    head.line("HTTP/1.1 429 Too Many Requests\r\n");
    head.line("Retry-After: 120\r\n");
    head.line("retry-after: 7\r\n");
    // The spaces around the value are trimmed, leaving "page-2".
    head.line("X-MS-ContinuationToken:  page-2 \r\n");
    head.line("x-ms-continuationtoken: page-3\r\n");
    head.line("\r\n");
    EXPECT_EQ(head.retry_after_secs(), 120u);
    EXPECT_EQ(head.continuation_token(), "page-2");
}

TEST(ResponseHead, UnreadableValuesCountAsAbsent)
{
    ResponseHeadReader head;
    head.line("HTTP/1.1 503 Service Unavailable\r\n");
    head.line("Retry-After: Wed, 21 Oct 2015 07:28:00 GMT\r\n");
    // The unreadable date above already settled this header, so the readable 5 must not replace
    // it.
    head.line("Retry-After: 5\r\n");
    head.line("x-ms-continuationtoken: caf\xC3\xA9\r\n");
    EXPECT_EQ(head.retry_after_secs(), std::nullopt);
    EXPECT_EQ(head.continuation_token(), std::nullopt);
}

TEST(ResponseHead, OnlyTheFinalResponseOfARedirectCounts)
{
    ResponseHeadReader head;
    head.line("HTTP/1.1 302 Found\r\n");
    head.line("Retry-After: 9\r\n");
    head.line("x-ms-continuationtoken: stale\r\n");
    head.line("\r\n");
    // Values outlast a blank line, as the first test shows, so the new response must drop the 9
    // and "stale".
    head.line("HTTP/1.1 200 OK\r\n");
    head.line("Content-Type: text/plain\r\n");
    EXPECT_EQ(head.retry_after_secs(), std::nullopt);
    EXPECT_EQ(head.continuation_token(), std::nullopt);
}

} // namespace
} // namespace brinkel::http
