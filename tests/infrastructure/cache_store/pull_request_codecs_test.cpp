#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infrastructure/cache/pull_request_codecs.hpp"
#include "support/rfc3339.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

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

// The sample as the row the cache stores.
constexpr std::string_view sample_row_text =
    R"({"id":42,"title":"Fix the build","description":"Longer text","author":"Ada","source_branch":"feature/x",)"
    R"("target_branch":"main","status":"active","reviewers":[{"id":"r1","display_name":"Bo","vote":"approved",)"
    R"("is_required":true},{"id":"r2","display_name":"Cy","vote":"no_vote","is_required":false}],)"
    R"("build_status":"succeeded","created_at_ms":1700000000123,"repo_id":"repo-1","repository_name":"web",)"
    R"("project":"Proj","web_url":"https://example.invalid/pr/42","is_draft":false,"source_commit_id":"abc",)"
    R"("merge_status":"succeeded","merge_commit_id":null})";

// A text written for the first time: its mark, its length, its bytes.
std::string fresh(std::string_view text) { return "\x01"s + static_cast<char>(text.size()) + std::string(text); }
// The n-th text written before.
std::string again(int n) { return std::string(1, static_cast<char>(n + 2)); }

// The sample list in the compact layout: header, how many texts, how many records, then each record's fields in order,
// a repeated text by its number and enumerations by their pinned codes.
std::string compact_sample_list()
{
    std::string const first = "\x2a"s + fresh("Fix the build") + fresh("Longer text") + fresh("Ada") + fresh("feature/x")
                              + fresh("main") + "\x00"s // active
                              + "\x02"s + fresh("r1") + fresh("Bo") + "\x00\x01"s + fresh("r2") + fresh("Cy") + "\x02\x00"s
                              + "\x02"s // succeeded
                              + "\xf6\xa1\xab\xfe\xf9\x62"s // 1700000000123, zigzag
                              + fresh("repo-1") + fresh("web") + fresh("Proj") + fresh("https://example.invalid/pr/42")
                              + "\x00"s + fresh("abc") + "\x03"s + "\x00"s;
    std::string const second = "\x2a"s + again(0) + again(1) + again(2) + again(3) + again(4) + "\x00"s + "\x02"s + again(5)
                               + again(6) + "\x00\x01"s + again(7) + again(8) + "\x02\x00"s + "\x02"s
                               + "\xf6\xa1\xab\xfe\xf9\x62"s + again(9) + again(10) + again(11) + again(12) + "\x00"s
                               + again(13) + "\x03"s + "\x00"s;
    return std::string("\xffprl\x01\x0e\x00\x00\x00\x02", 10) + first + second;
}

TEST(PullRequestCodecs, PayloadsAreTheStoredRowsByteForByte)
{
    std::vector<PullRequest> const list{sample_pull_request(), sample_pull_request()};
    std::string const row(sample_row_text);
    EXPECT_EQ(encode_pull_request_list(list), compact_sample_list());
    EXPECT_EQ(encode_pull_request_detail(sample_pull_request()), row);
    auto const stored = read_pull_request_rec(row);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(serialize_pull_request_rec(*stored), row);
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
        auto stored = read_pull_request_rec(sample_row_text);
        ASSERT_TRUE(stored.has_value());
        PullRequestRec row = std::move(*stored);
        row.repository_name = c.repository_name;
        row.created_at_ms = c.created_at_ms;
        auto const list = decode_pull_request_list(serialize_pull_request_rec_list({row}));
        auto const detail = decode_pull_request_detail(serialize_pull_request_rec(row));
        ASSERT_TRUE(list.has_value());
        ASSERT_EQ(list->size(), 1U);
        ASSERT_TRUE(detail.has_value());
        EXPECT_EQ(list->front(), *detail);
        EXPECT_EQ(detail->repository_name, c.expected_name);
        EXPECT_EQ(detail->repo_id, "repo-1");
        EXPECT_EQ(format_rfc3339_utc(detail->created_at), c.expected_created_at);
    }
}

TEST(PullRequestCodecs, RowsWrittenBeforeTheLaterKeysStillRead)
{
    // Without the five later keys, as an older build wrote it.
    std::string const old_row =
        R"([{"id":7,"title":"T","description":null,"author":"Ann","source_branch":"f","target_branch":"main",)"
        R"("status":"active","reviewers":[["r","R","approved",false]],"build_status":"none","created_at_ms":1000,)"
        R"("repo_id":"repo-9","project":"P","web_url":"u"}])";
    auto const list = decode_pull_request_list(old_row);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 1U);
    PullRequest const& pr = list->front();
    EXPECT_EQ(pr.id, 7U);
    EXPECT_FALSE(pr.description.has_value());
    ASSERT_EQ(pr.reviewers.size(), 1U);
    EXPECT_EQ(pr.reviewers[0].vote, ReviewerVote::approved);
    EXPECT_EQ(pr.repository_name, "repo-9");
    EXPECT_FALSE(pr.is_draft);
    EXPECT_EQ(pr.merge_status, PrMergeStatus::not_set);
    EXPECT_EQ(format_rfc3339_utc(pr.created_at), "1970-01-01T00:00:01+00:00");
}

TEST(PullRequestCodecs, APayloadThatDoesNotReadIsNoEntry)
{
    for (char const* payload : {"", "{}", "[{\"id\":1}]", "[1,2", "null"}) {
        SCOPED_TRACE(payload);
        EXPECT_FALSE(decode_pull_request_list(payload).has_value());
    }
}

TEST(PullRequestCodecs, AListInTheOlderJsonFormStillReads)
{
    std::string const row(sample_row_text);
    auto const list = decode_pull_request_list("[" + row + "," + row + "]");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, (std::vector<PullRequest>{sample_pull_request(), sample_pull_request()}));
}

// Damaged or foreign compact bytes never make a record: every cut, and each kind of bad field.
TEST(PullRequestCodecs, ACompactListThatDoesNotReadIsNoEntry)
{
    std::string const whole = compact_sample_list();
    ASSERT_TRUE(decode_pull_request_list(whole).has_value());
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(decode_pull_request_list(std::string_view(whole).substr(0, size)).has_value());
    }

    auto changed = [&](std::size_t at, std::string_view bytes) {
        std::string payload = whole;
        payload.replace(at, 1, bytes);
        return payload;
    };
    std::size_t const first_status = 10 + 1 + 15 + 13 + 5 + 11 + 6;
    std::size_t const second_record = whole.size() - 31;
    ASSERT_EQ(whole[second_record], '\x2a');
    struct Case {
        char const* name;
        std::string payload;
    };
    Case const cases[] = {
        {"a later version", changed(4, "\x02"sv)},
        {"another layout", changed(1, "q"sv)},
        {"a byte left over", whole + '\0'},
        {"more texts than counted", changed(5, "\x0d"sv)},
        {"fewer texts than counted", changed(5, "\x0f"sv)},
        {"a text count beyond the bytes", changed(7, "\x01"sv)},
        {"more records than written", changed(9, "\x03"sv)},
        {"a count beyond any memory", changed(9, "\xff\xff\xff\xff\xff\xff\xff\xff\x7f"sv)},
        {"a number past 64 bits", changed(10, "\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02"sv)},
        {"an id past 32 bits", changed(10, "\x80\x80\x80\x80\x10"sv)},
        {"an unknown status", changed(first_status, "\x03"sv)},
        {"a title that is absent", changed(second_record + 1, "\x00"sv)},
        {"a text not yet written", changed(second_record + 1, again(14))},
        {"a length past the end", changed(11, "\x01\xff\x01"sv)},
        {"a flag that is neither", changed(whole.size() - 4, "\x02"sv)},
        {"an unknown merge status", changed(whole.size() - 2, "\x06"sv)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_pull_request_list(c.payload).has_value());
    }
}

} // namespace
} // namespace brinkel::cache
