/*
 * Pins how builds, pipelines, timelines and log previews become JSON, and the rules for the values
 * the mapping derives: canRequeue, logAvailable and the written form of times. Fixtures supply one
 * finished failed build and one failed task with a log; the rule tests take a fresh copy per table
 * row and change just the fields under test. Key-for-key tests compare the whole text, while rule
 * tests read a single DTO member, so a failure there points at the mapping and not at the writer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "application/commands/payloads/build_payloads.hpp"
#include "support/json/writer.hpp"
#include "tests/application/commands/payload_test_support.hpp"

namespace brinkel::commands {
namespace {

using brinkel::testing::instant;

// The start has a fraction and the finish has none, so one build covers both written forms of a
// time.
Build finished_failed_build()
{
    return {
        .id = 901,
        .pipeline_id = 12,
        .pipeline_name = "CI \"main\"",
        .build_number = "20250301.4",
        .branch = "feature/x",
        .status = BuildRunStatus::completed,
        .result = BuildResult::failed,
        .started_at = instant("2025-03-01T09:05:07.250Z"),
        .finished_at = instant("2025-03-01T09:15:00Z"),
        .web_url = "https://dev.azure.com/o/p/_build/results?buildId=901",
    };
}

// Must change together with finished_failed_build(). The canRequeue key has no counterpart in the
// fixture: the mapping derives it, and it is true here because the run is completed.
constexpr std::string_view finished_failed_build_json =
    R"({"id":901,"pipelineId":12,"pipelineName":"CI \"main\"","buildNumber":"20250301.4","branch":"feature/x",)"
    R"("status":"completed","result":"failed","startedAt":"2025-03-01T09:05:07.250+00:00",)"
    R"("finishedAt":"2025-03-01T09:15:00+00:00","canRequeue":true,)"
    R"("webUrl":"https://dev.azure.com/o/p/_build/results?buildId=901"})";

TEST(BuildPayloads, PipelinesAreWrittenKeyForKeyWithTheirLatestRun)
{
    // The two pipelines cover a nested build and a missing one. The path "\\tools" holds one
    // backslash in memory, which JSON doubles again, so the raw literal below also shows two. The
    // project is set but has no key in the expected output.
    std::vector<Pipeline> const pipelines{
        {.id = 12, .name = "CI", .project = "p", .path = "\\tools", .queue_status = PipelineQueueStatus::paused,
         .web_url = "https://dev.azure.com/o/p/_build?definitionId=12", .latest_build = finished_failed_build()},
        {.id = 13, .name = "Nightly", .project = "p", .path = "\\", .queue_status = PipelineQueueStatus::unknown,
         .web_url = "w", .latest_build = std::nullopt},
    };
    std::string const expected = std::string(R"([{"id":12,"name":"CI","path":"\\tools","queueStatus":"paused",)")
        + R"("webUrl":"https://dev.azure.com/o/p/_build?definitionId=12","latestBuild":)"
        + std::string(finished_failed_build_json) + "},"
        + R"({"id":13,"name":"Nightly","path":"\\","queueStatus":"unknown","webUrl":"w","latestBuild":null}])";
    EXPECT_EQ(json::write_json(collect_pipeline_dtos(pipelines)), expected);
}

TEST(BuildPayloads, RunInProgressKeepsItsAbsentKeysAsNull)
{
    // Clearing the optionals must leave their keys in place with null, whereas the cleared branch
    // is a plain string and is written as "". canRequeue turns false through the status alone.
    Build build = finished_failed_build();
    build.status = BuildRunStatus::in_progress;
    build.result.reset();
    build.finished_at.reset();
    build.started_at.reset();
    build.branch.clear();
    EXPECT_EQ(json::write_json(build_dto_from_build(build)),
        R"({"id":901,"pipelineId":12,"pipelineName":"CI \"main\"","buildNumber":"20250301.4","branch":"",)"
        R"("status":"in_progress","result":null,"startedAt":null,"finishedAt":null,"canRequeue":false,)"
        R"("webUrl":"https://dev.azure.com/o/p/_build/results?buildId=901"})");
}

TEST(BuildPayloads, OnlyACompletedRunCanBeQueuedAgainWhateverItsResult)
{
    struct Case {
        BuildRunStatus status;
        std::optional<BuildResult> result;
        bool can_requeue;
    };
    // The status decides and the result does not: a canceling run that already has a result is
    // still refused, and a completed run without one is still allowed.
    Case const cases[] = {
        {BuildRunStatus::not_started, std::nullopt, false},
        {BuildRunStatus::in_progress, std::nullopt, false},
        {BuildRunStatus::canceling, BuildResult::canceled, false},
        {BuildRunStatus::completed, BuildResult::failed, true},
        {BuildRunStatus::completed, BuildResult::succeeded, true},
        {BuildRunStatus::completed, std::nullopt, true},
    };
    for (auto const& row : cases) {
        // The result is optional, so it is tested before being dereferenced for the trace text.
        SCOPED_TRACE(std::string(word_of(row.status)) + " / "
            + (row.result ? std::string(word_of(*row.result)) : std::string("no result")));
        Build build = finished_failed_build();
        build.status = row.status;
        build.result = row.result;
        EXPECT_EQ(build_dto_from_build(build).can_requeue, row.can_requeue);
    }
}

TEST(BuildPayloads, TimesKeepTheFewestFractionDigitsThatHoldThem)
{
    struct Case {
        std::string_view instant;
        std::string_view written;
    };
    // Fractions are written in groups of three digits: none, 3, 6 or 9, whichever is the first to
    // hold the value. So .5 becomes .500, and 250 microseconds become .000250 although five digits
    // would do. Offsets are converted to UTC first: 11:05:07.5+02:00 is written as
    // 09:05:07.500+00:00.
    Case const cases[] = {
        {"2025-03-01T09:05:07Z", "2025-03-01T09:05:07+00:00"},
        {"2025-03-01T09:05:07.005Z", "2025-03-01T09:05:07.005+00:00"},
        {"2025-03-01T09:05:07.000250Z", "2025-03-01T09:05:07.000250+00:00"},
        {"2025-03-01T09:05:07.000000001Z", "2025-03-01T09:05:07.000000001+00:00"},
        {"2025-03-01T11:05:07.5+02:00", "2025-03-01T09:05:07.500+00:00"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.instant);
        Build build = finished_failed_build();
        build.started_at = instant(row.instant);
        // Compares the DTO member and not the JSON, so the time is already text once the mapping
        // is done.
        EXPECT_EQ(build_dto_from_build(build).started_at, row.written);
    }
}

// This record meets each condition for offering a log. The table test below starts from it and
// overwrites the kind, result and log id.
TimelineRecord failed_task_with_log()
{
    return {
        .id = "t1",
        .parent_id = "j1",
        .kind = TimelineRecordKind::task,
        .name = "Run tests",
        .state = TimelineRecordState::completed,
        .result = TimelineRecordResult::failed,
        .order = 3,
        .started_at = instant("2025-03-01T09:06:00Z"),
        .finished_at = instant("2025-03-01T09:07:00.125Z"),
        .log_id = 17,
    };
}

TEST(BuildPayloads, TimelineIsWrittenKeyForKey)
{
    // A record with its optionals empty and a negative order, to show that absent values are
    // written as null and that the sign is kept.
    TimelineRecord root{
        .id = "s1",
        .parent_id = std::nullopt,
        .kind = TimelineRecordKind::stage,
        .name = "Build",
        .state = TimelineRecordState::in_progress,
        .result = std::nullopt,
        .order = -2,
        .started_at = std::nullopt,
        .finished_at = std::nullopt,
        .log_id = std::nullopt,
    };
    // The log id 17 does not appear in the expected text; the output carries just the derived
    // logAvailable flag.
    BuildTimeline const timeline{.build_id = 901, .changed_at = std::nullopt, .records = {root, failed_task_with_log()}};
    EXPECT_EQ(json::write_json(build_timeline_dto_from_timeline(timeline)),
        R"({"buildId":901,"changedAt":null,"records":[)"
        R"({"id":"s1","parentId":null,"kind":"stage","name":"Build","state":"in_progress","result":null,"order":-2,)"
        R"("startedAt":null,"finishedAt":null,"logAvailable":false},)"
        R"({"id":"t1","parentId":"j1","kind":"task","name":"Run tests","state":"completed","result":"failed",)"
        R"("order":3,"startedAt":"2025-03-01T09:06:00+00:00","finishedAt":"2025-03-01T09:07:00.125+00:00",)"
        R"("logAvailable":true}]})");
}

TEST(BuildPayloads, OnlyAFailedTaskWithALogOffersIt)
{
    struct Case {
        std::string name;
        TimelineRecordKind kind;
        std::optional<TimelineRecordResult> result;
        std::optional<std::uint32_t> log_id;
        bool log_available;
    };
    // A log is offered when three things hold together: the record is a task, its result is
    // failed, and a log id is present. Every false row breaks exactly one of them, so a dropped
    // condition fails at least one row. A task that succeeded with issues does not count as
    // failed.
    Case const cases[] = {
        {"failed task with log", TimelineRecordKind::task, TimelineRecordResult::failed, 17, true},
        {"failed task without log", TimelineRecordKind::task, TimelineRecordResult::failed, std::nullopt, false},
        {"failed job with log", TimelineRecordKind::job, TimelineRecordResult::failed, 17, false},
        {"failed stage with log", TimelineRecordKind::stage, TimelineRecordResult::failed, 17, false},
        {"succeeded task with log", TimelineRecordKind::task, TimelineRecordResult::succeeded, 17, false},
        {"task with issues and log", TimelineRecordKind::task, TimelineRecordResult::succeeded_with_issues, 17, false},
        {"unfinished task with log", TimelineRecordKind::task, std::nullopt, 17, false},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        TimelineRecord record = failed_task_with_log();
        record.kind = row.kind;
        record.result = row.result;
        record.log_id = row.log_id;
        EXPECT_EQ(timeline_record_dto_from_record(record).log_available, row.log_available);
    }
}

TEST(BuildPayloads, LogPreviewIsWrittenKeyForKey)
{
    // The line numbers need more than 32 bits, so a narrowing conversion anywhere on the way would
    // change the text. They also span 51 lines, from ...941 to ...991, while two lines are
    // supplied, which shows that the bounds are copied and not worked out from the list.
    BuildLogPreview preview{
        .build_id = 901,
        .record_id = "t1",
        .lines = {"step 1", "token=[REDACTED]"},
        .start_line = 9007199254740941,
        .end_line = 9007199254740991,
        .total_line_count = 9007199254740991,
        .truncated = true,
        .redacted = true,
    };
    EXPECT_EQ(json::write_json(build_log_preview_dto_from_preview(preview)),
        R"({"buildId":901,"recordId":"t1","lines":["step 1","token=[REDACTED]"],"startLine":9007199254740941,)"
        R"("endLine":9007199254740991,"totalLineCount":9007199254740991,"truncated":true,"redacted":true})");

    // The same preview is reused with no lines: the list must become [] and the bounds 0, with no
    // key left out or set to null.
    preview.lines.clear();
    preview.truncated = false;
    preview.redacted = false;
    preview.start_line = preview.end_line = preview.total_line_count = 0;
    EXPECT_EQ(json::write_json(build_log_preview_dto_from_preview(preview)),
        R"({"buildId":901,"recordId":"t1","lines":[],"startLine":0,"endLine":0,"totalLineCount":0,)"
        R"("truncated":false,"redacted":false})");
}

} // namespace
} // namespace brinkel::commands
