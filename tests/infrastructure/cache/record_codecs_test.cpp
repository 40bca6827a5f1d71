/*
 * Checks the step between domain values and what the cache stores. Changed files and work items
 * are first converted to row records and compared field by field, then work item lists, builds and
 * pipelines go through encode and decode. Times of work items are kept in whole milliseconds and
 * the state options of a list are not kept, so a decoded work item list is not always equal to the
 * one that was encoded.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/list_codecs.hpp"
#include "infrastructure/cache/changed_file_rows.hpp"
#include "infrastructure/cache/work_item_codecs.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::cache {
namespace {

TEST(CollectChangedFileRecs, CopiesEveryFieldInOrder)
{
    // Each file has one count at zero and the other not, so exchanged line counts would be caught.
    std::vector<ChangedFile> const files = {{"src/a.cpp", FileChangeType::add, 3, 0}, {"b", FileChangeType::delete_, 0, 7}};
    EXPECT_EQ(collect_changed_file_recs(files), (std::vector<ChangedFileRec>{{"src/a.cpp", FileChangeType::add, 3, 0},
                                                                             {"b", FileChangeType::delete_, 0, 7}}));
}

// The two times are chosen for rounding: the due date carries 999,999 ns beyond its last whole
// millisecond, and the change time lies 1 ns before the epoch.
WorkItemSummary summary()
{
    WorkItemSummary s;
    s.id = 5;
    s.title = "Bug";
    s.assigned_to = IdentitySummary{"Lee", "lee@example.com"};
    s.priority = 2;
    s.effort = 1.5;
    s.due_date = UtcInstant(std::chrono::nanoseconds(1'700'000'000'123'999'999));
    s.changed_at = UtcInstant(std::chrono::nanoseconds(-1));
    s.web_url = "u";
    return s;
}

TEST(WorkItemSummaryRecFromSummary, TimesDropTheirPartBelowAMillisecond)
{
    auto row = work_item_summary_rec_from_summary(summary());
    EXPECT_EQ(row.due_date_ms, 1'700'000'000'123);
    EXPECT_EQ(row.changed_at_ms, -1); // floored, not truncated towards zero
    ASSERT_TRUE(row.assigned_to);
    EXPECT_EQ(row.assigned_to->unique_name, "lee@example.com");
    // An absent due date must stay absent and not turn into 0, which would mean the epoch.
    WorkItemSummary without_due = summary();
    without_due.due_date.reset();
    EXPECT_FALSE(work_item_summary_rec_from_summary(without_due).due_date_ms);
}

TEST(WorkItemListCodecs, StoresItemsTruncationAndFetchTimeButNoStateOptions)
{
    WorkItemList list;
    list.items = {summary()};
    // The options are filled in so that the empty list after decoding proves they were left out of
    // the payload.
    list.state_options = {{"Bug", "#f00", "Active", "#00f", "InProgress"}};
    list.truncated = true;
    // A whole number of milliseconds, so this time can be compared for equality after the round
    // trip; the item times cannot and are compared as text below.
    list.fetched_at = UtcInstant(std::chrono::milliseconds(1'700'000'000'500));
    auto payload = encode_work_item_list(list);
    ASSERT_TRUE(payload);
    auto decoded = decode_work_item_list(*payload);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->truncated);
    EXPECT_TRUE(decoded->state_options.empty());
    EXPECT_EQ(decoded->fetched_at, list.fetched_at);
    ASSERT_EQ(decoded->items.size(), 1u);
    EXPECT_EQ(format_rfc3339_utc(*decoded->items[0].due_date), "2023-11-14T22:13:20.123+00:00");
    // -1 ns was floored to -1 ms, hence the last millisecond of 1969.
    EXPECT_EQ(format_rfc3339_utc(decoded->items[0].changed_at), "1969-12-31T23:59:59.999+00:00");
    EXPECT_EQ(decoded->items[0].assigned_to, list.items[0].assigned_to);
    // A payload has to carry the truncation flag and fetch time too, so `[]` is refused and not
    // taken for a list without items.
    EXPECT_FALSE(decode_work_item_list("[]"));
}

TEST(ListCodecs, BuildsAndPipelinesRoundTrip)
{
    Build const build{7, 3, "ci", "20250301.1", "main", BuildRunStatus::completed, BuildResult::succeeded,
                      UtcInstant(std::chrono::milliseconds(1000)), std::nullopt, "https://b"};
    // The default build goes along to show that unset members also come back unchanged.
    std::vector<Build> const builds = {build, Build{}};
    EXPECT_EQ(decode_build_list(encode_build_list(builds).value()), builds);

    // One pipeline holds a whole build inside it and the other has none, so both forms of the
    // optional member are covered.
    std::vector<Pipeline> const pipelines = {
        Pipeline{3, "ci", "Web", "\\", PipelineQueueStatus::enabled, "https://p", build},
        Pipeline{4, "cd", "Web", "\\ops", PipelineQueueStatus::paused, "https://q", std::nullopt}};
    EXPECT_EQ(decode_pipeline_list(encode_pipeline_list(pipelines).value()), pipelines);
    // A row with nothing but an id fails the list instead of yielding a half-filled build.
    EXPECT_FALSE(decode_build_list(R"([{"id":1}])"));
}

} // namespace
} // namespace brinkel::cache
