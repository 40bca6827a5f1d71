/*
 * Checks the preview of a failed step's log, which takes up to two requests: the list of logs
 * gives the line count, and a second request fetches the tail as plain text. Tests queue the list
 * first and the text second, and the number of requests shows where a call stopped. The text is
 * also cleaned and masked before it is returned as lines.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/infrastructure/ado_build/ado_build_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

using nlohmann::json;

// Log 1 comes first as a decoy, so the wanted log has to be found by its id and not by its
// position.
json log_list(std::uint32_t id, std::uint64_t line_count)
{
    return {{"value", {{{"id", 1}, {"lineCount", 3}}, {{"id", id}, {"lineCount", line_count}}}}};
}

std::string numbered_lines(int from, int to)
{
    std::string text;
    for (int line = from; line <= to; ++line)
        text += fmt::format("line {}\r\n", line);
    return text;
}

TEST(FailureLog, AsksForTheLastFiftyLinesAndKeepsFifty)
{
    BuildRig rig;
    rig.answer(log_list(7, 120));
    rig.answer_text(numbered_lines(70, 120));
    auto const preview = rig.repo.get_failure_log_preview("org", "proj", 5, 7, "rec-1");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->lines.size(), 50u);
    EXPECT_EQ(preview->lines.front(), "line 71");
    EXPECT_EQ(preview->start_line, 70u);
    EXPECT_EQ(preview->end_line, 120u);
    EXPECT_EQ(preview->total_line_count, 120u);
    EXPECT_TRUE(preview->truncated);
    EXPECT_FALSE(preview->redacted);
    EXPECT_EQ(preview->record_id, "rec-1");
    auto const requests = rig.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].url, org_base() + "org/proj/_apis/build/builds/5/logs?api-version=7.1");
    EXPECT_EQ(requests[1].url, org_base() + "org/proj/_apis/build/builds/5/logs/7?startLine=70&endLine=120&api-version=7.1");
    // The tail is capped in bytes as well as in lines, because fifty lines can be of any length.
    EXPECT_EQ(requests[1].max_body_bytes, std::optional<std::size_t>(65'536));
    EXPECT_EQ(requests[1].headers, (http::TextPairs{{"Accept", "text/plain"}}));
}

TEST(FailureLog, AWholeShortLogIsNotTruncatedUnlessTheBodyWasCut)
{
    for (bool cut : {false, true}) {
        BuildRig rig;
        // Fifty lines fit exactly, so the start is 0 and the count alone gives no truncation. The
        // text is complete in both rounds, and the flag on the response makes the difference.
        rig.answer(log_list(7, 50));
        rig.answer_text(numbered_lines(1, 50), cut);
        auto const preview = rig.repo.get_failure_log_preview("org", "proj", 5, 7, "r");
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->start_line, 0u);
        EXPECT_EQ(preview->truncated, cut);
    }
}

TEST(FailureLog, SecretsInTheLogAreMasked)
{
    BuildRig rig;
    std::string const pat = "abcdefghijklmnopqrstuvwxyz234567abcdefghijklmnopqrst";
    rig.answer(log_list(7, 3));
    // The first line loses its colour codes without counting as a secret; the two after it are
    // what sets the redacted flag.
    rig.answer_text("\x1b[31merror\x1b[0m: login failed\npassword=hunter2\nexport PAT=" + pat + "\n");
    auto const preview = rig.repo.get_failure_log_preview("org", "proj", 5, 7, "r");
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->redacted);
    EXPECT_EQ(preview->lines, (std::vector<std::string>{"error: login failed", "password=[REDACTED]",
                                                         "export PAT=[REDACTED]"}));
}

TEST(FailureLog, FailuresOfTheTwoRequests)
{
    struct Case {
        char const* name;
        std::vector<std::uint16_t> statuses; // after the log list, where one is answered
        bool list_answered;
        std::uint64_t line_count;
        AppErrorKind expected;
        std::size_t requests;
    };
    // A 404 means an expired log at either request, as does a list that lacks the log, while a 403
    // keeps its general kind. The count of 2^53, one above the largest integer a double holds
    // without gaps, is refused before the text is requested.
    std::vector<Case> const cases{
        {"log_missing_from_list", {}, false, 0, AppErrorKind::build_log_expired, 1},
        {"list_not_found", {404}, false, 0, AppErrorKind::build_log_expired, 1},
        {"text_not_found", {404}, true, 10, AppErrorKind::build_log_expired, 2},
        {"text_forbidden", {403}, true, 10, AppErrorKind::ado_forbidden, 2},
        {"count_too_large", {}, true, std::uint64_t{1} << 53, AppErrorKind::mapping_failed, 1},
    };
    for (auto const& row : cases) {
        BuildRig rig;
        // With no list answered and no status given, a list holding log 8 is queued, so the lookup
        // of 7 fails. In list_not_found neither branch runs, and the 404 answers the list request
        // itself.
        if (row.list_answered)
            rig.answer(log_list(7, row.line_count));
        else if (row.statuses.empty())
            rig.answer(log_list(8, 10));
        for (auto status : row.statuses)
            rig.answer_status(status);
        auto const preview = rig.repo.get_failure_log_preview("org", "proj", 5, 7, "r");
        ASSERT_FALSE(preview) << row.name;
        EXPECT_EQ(preview.error().kind(), row.expected) << row.name;
        EXPECT_EQ(rig.requests().size(), row.requests) << row.name;
    }
}

// A count of zero is a success with no lines, not an error, and no answer for a text request is
// queued.
TEST(FailureLog, AnEmptyLogNeedsNoSecondRequest)
{
    BuildRig rig;
    rig.answer(log_list(7, 0));
    auto const preview = rig.repo.get_failure_log_preview("org", "proj", 5, 7, "r");
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->lines.empty());
    EXPECT_FALSE(preview->truncated);
    EXPECT_EQ(rig.requests().size(), 1u);
}

} // namespace
} // namespace brinkel::ado::testing
