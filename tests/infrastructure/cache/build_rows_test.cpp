/*
 * Pins how build and pipeline rows turn into JSON text and back. Sample rows from
 * finished_build(), queued_build() and pipeline() are serialized and compared byte for byte, then
 * read again and compared as records. A pipeline row carries its latest build as a nested build
 * row, so the build rules apply inside it too. The failure tables hold whole messages with line
 * and column, which makes wording and position part of the contract.
 */
#include <gtest/gtest.h>

#include "infrastructure/cache/build_rows.hpp"
#include "tests/infrastructure/cache/read_outcome.hpp"

namespace brinkel::cache::testing {
namespace {

// Every field is set. The quotes in the pipeline name need escaping, and the finish time of -1
// shows that times are signed and that a negative one is kept, not taken for "none".
BuildRec finished_build()
{
    return {
        .id = 7,
        .pipeline_id = 3,
        .pipeline_name = "CI \"main\"",
        .build_number = "20240101.1",
        .branch = "main",
        .status = BuildRunStatus::completed,
        .result = BuildResult::partially_succeeded,
        .started_at_ms = 1700000000000,
        .finished_at_ms = -1,
        .web_url = "https://dev.azure.com/o/p/_build/results?buildId=7",
    };
}

BuildRec queued_build()
{
    // Status, result and both times are left at their defaults, which the writer test below
    // expects as "not_started" and three nulls.
    BuildRec row;
    row.id = 8;
    row.pipeline_id = 3;
    row.pipeline_name = "CI";
    row.build_number = "8";
    row.branch = "release/1";
    row.web_url = "u";
    return row;
}

TEST(BuildRows, WriterGivesEveryKeyInDeclaredOrder)
{
    EXPECT_EQ(serialize_build_rec(finished_build()),
              R"({"id":7,"pipeline_id":3,"pipeline_name":"CI \"main\"","build_number":"20240101.1","branch":"main",)"
              R"("status":"completed","result":"partially_succeeded","started_at_ms":1700000000000,"finished_at_ms":-1,)"
              R"("web_url":"https://dev.azure.com/o/p/_build/results?buildId=7"})");
    EXPECT_EQ(serialize_build_rec_list({queued_build(), queued_build()}),
              R"([{"id":8,"pipeline_id":3,"pipeline_name":"CI","build_number":"8","branch":"release/1","status":"not_started",)"
              R"("result":null,"started_at_ms":null,"finished_at_ms":null,"web_url":"u"},)"
              R"({"id":8,"pipeline_id":3,"pipeline_name":"CI","build_number":"8","branch":"release/1","status":"not_started",)"
              R"("result":null,"started_at_ms":null,"finished_at_ms":null,"web_url":"u"}])");
    // An empty list is still an array, not null or empty text.
    EXPECT_EQ(serialize_build_rec_list({}), "[]");
}

TEST(BuildRows, RowsReadBackAsWritten)
{
    for (auto const& row : {finished_build(), queued_build()}) {
        SCOPED_TRACE(row.id);
        auto back = read_build_rec(serialize_build_rec(row));
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(*back, row);
    }
    // The list has its own reader and writer, so the round trip is repeated for both rows
    // together, order included.
    auto list = read_build_rec_list(serialize_build_rec_list({finished_build(), queued_build()}));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector{finished_build(), queued_build()}));
}

TEST(BuildRows, MissingOptionalsReadAsNoneAndWordsMayComeAsObjects)
{
    // Result and both times are left out and read as none. The status comes as an object with the
    // word as its one key and null as its value, which reads the same as the bare word.
    auto row = read_build_rec(
        R"({"id":1,"pipeline_id":2,"pipeline_name":"p","build_number":"n","branch":"b","status":{"completed":null},"web_url":"w"})");
    ASSERT_TRUE(row) << row.error().display();
    EXPECT_EQ(row->status, BuildRunStatus::completed);
    EXPECT_FALSE(row->result.has_value());
    EXPECT_FALSE(row->started_at_ms.has_value());
    EXPECT_FALSE(row->finished_at_ms.has_value());

    // In the array form position replaces the key names, so an absent start time needs an explicit
    // null to keep 5 in the place of the finish time.
    auto array = read_build_rec(R"([1,2,"p","n","b","canceling","canceled",null,5,"w"])");
    ASSERT_TRUE(array) << array.error().display();
    EXPECT_EQ(array->status, BuildRunStatus::canceling);
    EXPECT_EQ(array->result, BuildResult::canceled);
    EXPECT_EQ(array->finished_at_ms, 5);
}

TEST(BuildRows, FailuresNameWhatIsWrongAndWhere)
{
    // The column is mostly that of the last character read. In {"id":4294967296 the key part takes
    // 6 characters and the number 10, so the error stands at column 16; the value is one past the
    // u32 maximum. A bad value stops the reading at once, while missing fields are noticed at the
    // closing brace and the first in declared order is named: pipeline_id, though branch is
    // missing too. Arrays need all ten elements, optional ones included.
    OutcomeCase const cases[] = {
        {R"({"id":1,"pipeline_id":2,"pipeline_name":"p","build_number":"n","branch":"b","status":"queued","web_url":"w"})",
         "unknown variant `queued`, expected one of `not_started`, `in_progress`, `completed`, `canceling` at line 1 column 93"},
        {R"({"id":1,"pipeline_id":2,"pipeline_name":"p","build_number":"n","branch":"b","status":"inProgress","web_url":"w"})",
         "unknown variant `inProgress`, expected one of `not_started`, `in_progress`, `completed`, `canceling` at line 1 column 97"},
        {R"({"id":1,"pipeline_id":2,"pipeline_name":"p","build_number":"n","branch":"b","status":"completed","result":"none","web_url":"w"})",
         "unknown variant `none`, expected one of `succeeded`, `failed`, `canceled`, `partially_succeeded` at line 1 column 112"},
        {R"({"id":1,"pipeline_id":2,"pipeline_name":"p","build_number":"n","branch":"b","status":1,"web_url":"w"})",
         "expected value at line 1 column 86"},
        {R"({"id":1,"pipeline_id":2,"pipeline_name":"p","build_number":"n","branch":"b","status":"completed"})",
         "missing field `web_url` at line 1 column 97"},
        {R"({"id":1,"pipeline_name":"p","build_number":"n","status":"completed","web_url":"w"})",
         "missing field `pipeline_id` at line 1 column 82"},
        {R"({"id":4294967296,"pipeline_id":2})", "invalid value: integer `4294967296`, expected u32 at line 1 column 16"},
        {R"({"id":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 8"},
        {R"({"id":1,"pipeline_id":2,"pipeline_name":null})", "invalid type: null, expected a string at line 1 column 44"},
        {R"({"id":1,"started_at_ms":1.5})", "invalid type: floating point `1.5`, expected i64 at line 1 column 27"},
        {R"([1,2,"p","n","b","completed"])", "invalid length 6, expected struct BuildRec with 10 elements at line 1 column 29"},
        {R"([1,2,"p","n","b","completed","failed",1,2])", "invalid length 9, expected struct BuildRec with 10 elements at line 1 column 42"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        // The reader is passed as a template argument, so the same outcome helper serves build and
        // pipeline rows.
        EXPECT_EQ(outcome<&read_build_rec>(row.input), row.expected);
    }
}

TEST(BuildRows, OneBadRowFailsTheWholeList)
{
    // The good row stands first, to show that rows already read are not handed back as a partial
    // list.
    auto good = serialize_build_rec(queued_build());
    auto list = read_build_rec_list("[" + good + R"(,{"id":9})" + "]");
    ASSERT_FALSE(list);
    // The text member holds the message alone; the position seen in the tables above is not part
    // of it.
    EXPECT_EQ(list.error().text, "missing field `pipeline_id`");
}

PipelineRec pipeline()
{
    // The path holds a single backslash, which the JSON text must show doubled.
    return {.id = 3, .name = "CI", .project = "Web", .path = "\\infra", .queue_status = PipelineQueueStatus::paused,
            .web_url = "https://p", .latest_build = queued_build()};
}

TEST(PipelineRows, WriterNestsTheLatestBuild)
{
    EXPECT_EQ(serialize_pipeline_rec(pipeline()),
              R"({"id":3,"name":"CI","project":"Web","path":"\\infra","queue_status":"paused","web_url":"https://p",)"
              R"("latest_build":{"id":8,"pipeline_id":3,"pipeline_name":"CI","build_number":"8","branch":"release/1",)"
              R"("status":"not_started","result":null,"started_at_ms":null,"finished_at_ms":null,"web_url":"u"}})");
    auto idle = pipeline();
    // Without a latest build the key is still written, with null, so each row has the same keys.
    idle.latest_build.reset();
    auto list = serialize_pipeline_rec_list({idle});
    EXPECT_EQ(list, R"([{"id":3,"name":"CI","project":"Web","path":"\\infra","queue_status":"paused","web_url":"https://p","latest_build":null}])");
    auto back = read_pipeline_rec_list(list);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(*back, std::vector{idle});
}

TEST(PipelineRows, QueueStatusIsFreeTextReadAsItsWordOrUnknown)
{
    struct Case {
        char const* queue_status;
        PipelineQueueStatus expected;
    };
    // Matching is exact, so "Paused" with a capital reads as unknown. Unlike the status of a
    // build, where an unlisted word is an error, a strange word here does not fail the row.
    Case const cases[] = {
        {"enabled", PipelineQueueStatus::enabled},
        {"disabled", PipelineQueueStatus::disabled},
        {"unknown", PipelineQueueStatus::unknown},
        {"Paused", PipelineQueueStatus::unknown},
        {"", PipelineQueueStatus::unknown},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.queue_status);
        // In the raw string the two backslashes are a JSON escape for one, so the path is a single
        // backslash.
        auto text = std::string(R"({"id":1,"name":"n","project":"p","path":"\\","queue_status":")") + row.queue_status +
                    R"(","web_url":"w"})";
        auto read = read_pipeline_rec(text);
        ASSERT_TRUE(read) << read.error().display();
        EXPECT_EQ(read->queue_status, row.expected);
        EXPECT_FALSE(read->latest_build.has_value());
    }
    // The original word is not kept: "draining" is read as unknown and written back as "unknown",
    // so a round trip can change the text.
    auto odd = read_pipeline_rec(R"({"id":1,"name":"n","project":"p","path":"","queue_status":"draining","web_url":"w"})");
    ASSERT_TRUE(odd);
    EXPECT_NE(serialize_pipeline_rec(*odd).find(R"("queue_status":"unknown")"), std::string::npos);
}

TEST(PipelineRows, FailuresInsideTheLatestBuildFailThePipeline)
{
    // The object form that a build status allows is refused for queue_status, which must be a
    // string; that error stands at column 58, the colon just before the brace. The error in the
    // nested build stands at column 105, where the inner object closes, one before the end of the
    // whole text. As with builds, the array form needs all its elements, seven here.
    OutcomeCase const cases[] = {
        {R"({"id":1,"name":"n","project":"p","path":"","queue_status":{"enabled":null},"web_url":"w"})",
         "invalid type: map, expected a string at line 1 column 58"},
        {R"({"id":1,"name":"n","project":"p","path":"","queue_status":"enabled","web_url":"w","latest_build":{"id":2}})",
         "missing field `pipeline_id` at line 1 column 105"},
        {R"({"id":1,"name":"n","project":"p","queue_status":"enabled","web_url":"w"})", "missing field `path` at line 1 column 72"},
        {R"([1,"n","p","","enabled","w"])", "invalid length 6, expected struct PipelineRec with 7 elements at line 1 column 28"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(outcome<&read_pipeline_rec>(row.input), row.expected);
    }
}

} // namespace
} // namespace brinkel::cache::testing
