/*
 * Checks how JSON text about builds, pipelines, timelines and logs is read into records, and which
 * inputs are refused. A record can come as an object with named fields or as an array that gives
 * the fields by position, and the tests cover both. Accepted inputs are parsed from literal text
 * and compared field by field. Refused ones stand in a table with the exact message, whose line
 * and column fix where reading stops. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "infrastructure/ado/build_records.hpp"
#include "tests/infrastructure/ado/record_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

// The id is the one field a build must have. A missing build number becomes an empty string, while
// the other fields stay unset.
void expect_bare_build(BuildEntry const& build, std::uint32_t id)
{
    EXPECT_EQ(build.id, id);
    EXPECT_EQ(build.build_number, "");
    // The optional fields are checked in groups, so a failure says that one of the group is set
    // but not which.
    EXPECT_FALSE(build.status || build.result || build.start_time || build.finish_time);
    EXPECT_FALSE(build.source_branch || build.source_version || build.parameters);
    EXPECT_FALSE(build.template_parameters || build.definition || build.links);
}

TEST(BuildRecords, BuildDefaultsInBothForms)
{
    expect_bare_build(read_ok<BuildEntry>(R"({"id":7})"), 7);
    // In the array form the id comes first, and the positions left out at the end take the same
    // defaults as absent names.
    expect_bare_build(read_ok<BuildEntry>("[7]"), 7);
    // For these optional fields an explicit null means the same as leaving them out. The build
    // number is stricter: the failure table below shows null refused there.
    expect_bare_build(read_ok<BuildEntry>(R"({"id":7,"templateParameters":null,"_links":null,"definition":null})"), 7);
    // Both lists may leave out their value and are then empty. The pipeline list further down must
    // have it.
    EXPECT_TRUE(read_ok<BuildListResponse>("{}").value.empty());
    EXPECT_TRUE(read_ok<BuildListResponse>("[]").value.empty());
    EXPECT_TRUE(read_ok<BuildLogListResponse>("{}").value.empty());
}

TEST(BuildRecords, ParametersAndLinksAreHeldAsSent)
{
    // The queue has no place in the record and is skipped without an error.
    auto build = read_ok<BuildEntry>(R"({"id":1,"buildNumber":"20250301.4","status":"completed","result":"partiallySucceeded",
        "parameters":"{\"a\":1}","templateParameters":{"b":[1,null],"c":"d"},
        "_links":{"self":{"href":"s"},"web":{"href":"https://w/1"}},"definition":{"id":3},
        "sourceBranch":"refs/heads/main","queue":{"id":9}})");
    EXPECT_EQ(build.result, "partiallySucceeded");
    // The parameters arrive as a string that happens to contain JSON and stay text. The template
    // parameters are JSON in their own right and are kept as a parsed value.
    EXPECT_EQ(build.parameters, R"({"a":1})");
    ASSERT_TRUE(build.template_parameters);
    EXPECT_EQ(*build.template_parameters, nlohmann::json::parse(R"({"b":[1,null],"c":"d"})"));
    ASSERT_TRUE(build.links && build.links->web);
    EXPECT_EQ(build.links->web->href, "https://w/1");
    ASSERT_TRUE(build.definition);
    EXPECT_EQ(build.definition->id, 3u);
    // A definition needs only its id; the missing name becomes an empty string.
    EXPECT_EQ(build.definition->name, "");

    // These four lines go one level deeper step by step: no web link, a null one, then a web link
    // without an address. The last input says the same by position: the outer array is the links,
    // the inner empty one the web link.
    EXPECT_FALSE(read_ok<BuildEntry>(R"({"id":1,"_links":{}})").links->web);
    EXPECT_FALSE(read_ok<BuildEntry>(R"({"id":1,"_links":{"web":null}})").links->web);
    EXPECT_FALSE(read_ok<BuildEntry>(R"({"id":1,"_links":{"web":{}}})").links->web->href);
    EXPECT_FALSE(read_ok<BuildEntry>(R"({"id":1,"_links":[[]]})").links->web->href);
    // Template parameters need not be an object; a bare string is held just as well.
    EXPECT_EQ(*read_ok<BuildEntry>(R"({"id":1,"templateParameters":"x"})").template_parameters, "x");
}

TEST(BuildRecords, PipelinesTimelinesAndLogs)
{
    // Mixes the two forms in one list: the first pipeline is an object, the second gives only its
    // id and name by position.
    auto pipelines = read_ok<PipelineListResponse>(R"({"value":[{"id":1,"name":"ci","latestBuild":{"id":9},"_links":{"web":{"href":"w"}}},[2,"cd"]]})");
    ASSERT_EQ(pipelines.value.size(), 2u);
    EXPECT_EQ(pipelines.value[0].path, "");
    EXPECT_EQ(pipelines.value[0].queue_status, "");
    ASSERT_TRUE(pipelines.value[0].latest_build);
    EXPECT_EQ(pipelines.value[0].latest_build->id, 9u);
    EXPECT_FALSE(pipelines.value[0].latest_completed_build);
    EXPECT_EQ(pipelines.value[1].name, "cd");
    EXPECT_FALSE(pipelines.value[1].links);

    // Four spellings of an empty timeline. In "[null]" the null stands in the first position,
    // which is the time of the last change.
    for (auto const* input : {"{}", "[]", "[null]", R"({"lastChangedOn":null,"records":[]})"}) {
        SCOPED_TRACE(input);
        auto timeline = read_ok<TimelineResponse>(input);
        EXPECT_FALSE(timeline.last_changed_on);
        EXPECT_TRUE(timeline.records.empty());
    }
    // By position the time comes first and the records second. The first two records, an empty
    // object and an empty array, show that a record has no required field.
    auto timeline = read_ok<TimelineResponse>(R"(["2025-03-01T00:00:00Z",[{},[],{"id":"a","order":-5,"log":{"id":4},"type":"Task"}]])");
    EXPECT_EQ(timeline.last_changed_on, "2025-03-01T00:00:00Z");
    ASSERT_EQ(timeline.records.size(), 3u);
    auto const& bare = timeline.records[0];
    // The joined string is empty only if all three parts are.
    EXPECT_EQ(bare.id + bare.type + bare.name, "");
    EXPECT_FALSE(bare.parent_id || bare.state || bare.result || bare.order || bare.start_time || bare.finish_time || bare.log);
    // The order is a signed number, so -5 is kept.
    EXPECT_EQ(timeline.records[2].order, -5);
    EXPECT_EQ(timeline.records[2].log->id, 4u);
    EXPECT_FALSE(read_ok<TimelineResponse>(R"({"records":[{"order":null}]})").records[0].order);

    // The second line count is 2^64 - 1, the largest unsigned 64-bit value. It would not survive a
    // detour through a signed integer or a double.
    auto logs = read_ok<BuildLogListResponse>(R"({"count":2,"value":[{"id":7,"lineCount":0,"url":"u"},[8,18446744073709551615]]})");
    ASSERT_EQ(logs.value.size(), 2u);
    EXPECT_EQ(logs.value[0].line_count, 0u);
    EXPECT_EQ(logs.value[1].line_count, 18446744073709551615u);
}

TEST(BuildRecords, FailuresNameTheirPlace)
{
    // Each pointer names the reader for one record type. They share one signature, which lets a
    // single table mix the types.
    constexpr auto build = &outcome<BuildEntry>;
    constexpr auto builds = &outcome<BuildListResponse>;
    constexpr auto pipelines = &outcome<PipelineListResponse>;
    constexpr auto timeline = &outcome<TimelineResponse>;
    constexpr auto logs = &outcome<BuildLogListResponse>;
    // The column is that of the last character read. In {"buildNumber":"1"} the missing id is
    // noticed at the closing brace, character 19. A duplicate field is reported at the end of the
    // repeated name, before its value is read. The limits are tested one step beyond: 4294967296
    // is 2^32, just too large for u32, and 2147483648 is 2^31, just too large for i32.
    FailureCase const cases[] = {
        {build, R"({"buildNumber":"1"})", "missing field `id` at line 1 column 19"},
        {build, "[]", "invalid length 0, expected struct BuildEntry with 12 elements at line 1 column 2"},
        {build, R"({"id":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 8"},
        {build, R"({"id":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 16"},
        {build, R"({"id":12.0})", "invalid type: floating point `12.0`, expected u32 at line 1 column 10"},
        {build, R"({"id":"12"})", "invalid type: string \"12\", expected u32 at line 1 column 10"},
        {build, R"({"id":1,"parameters":{"a":1}})", "invalid type: map, expected a string at line 1 column 21"},
        {build, R"({"id":1,"buildNumber":null})", "invalid type: null, expected a string at line 1 column 26"},
        {build, R"({"id":1,"_links":{"web":{"href":5}}})", "invalid type: integer `5`, expected a string at line 1 column 33"},
        {build, R"({"id":1,"definition":{"name":"p"}})", "missing field `id` at line 1 column 33"},
        {build, R"({"id":1,"templateParameters":{"a":[1,}})", "expected value at line 1 column 38"},
        {builds, R"({"value":[{"id":1},{}]})", "missing field `id` at line 1 column 21"},
        {builds, R"({"value":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {pipelines, "{}", "missing field `value` at line 1 column 2"},
        {pipelines, "[]", "invalid length 0, expected struct PipelineListResponse with 1 element at line 1 column 2"},
        {pipelines, R"({"value":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {pipelines, R"({"value":[{"id":1}]})", "missing field `name` at line 1 column 18"},
        {pipelines, R"({"value":[[1]]})", "invalid length 1, expected struct PipelineEntry with 7 elements at line 1 column 13"},
        {pipelines, R"({"value":[{"id":1,"name":"p","path":null}]})", "invalid type: null, expected a string at line 1 column 40"},
        {timeline, R"({"records":null})", "invalid type: null, expected a sequence at line 1 column 15"},
        {timeline, R"({"records":[{"id":"a","id":"a"}]})", "duplicate field `id` at line 1 column 26"},
        {timeline, R"({"records":[{"order":2147483648}]})", "invalid value: integer `2147483648`, expected i32 at line 1 column 31"},
        {timeline, R"({"records":[{"log":{}}]})", "missing field `id` at line 1 column 21"},
        {timeline, R"({"records":[{"type":null}]})", "invalid type: null, expected a string at line 1 column 24"},
        {logs, R"({"value":[{"id":7}]})", "missing field `lineCount` at line 1 column 18"},
        {logs, R"({"value":[{}]})", "missing field `id` at line 1 column 12"},
        {logs, R"({"value":[[]]})", "invalid length 0, expected struct BuildLogEntry with 2 elements at line 1 column 12"},
        {logs, R"({"value":[[7]]})", "invalid length 1, expected struct BuildLogEntry with 2 elements at line 1 column 13"},
        {logs, R"({"value":[{"id":7,"id":7,"lineCount":1}]})", "duplicate field `id` at line 1 column 22"},
        {logs, R"({"value":[{"id":7,"lineCount":-1}]})", "invalid value: integer `-1`, expected u64 at line 1 column 32"},
        {logs, R"({"value":null})", "invalid type: null, expected a sequence at line 1 column 13"},
    };
    expect_outcomes(cases);
}

} // namespace
} // namespace brinkel::ado::testing
