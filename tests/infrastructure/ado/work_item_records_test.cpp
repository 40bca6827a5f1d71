/*
 * Pins how work item queries, work items, their updates, comments, types and states are read from
 * JSON. Field values stay raw JSON in maps keyed by field name, while dates are turned into
 * instants that respect their offset. The tests go from values that must be kept to dates at the
 * edges of the calendar, then to nesting depth, and end with a table of complete failure texts.
 * Two rules on repeated keys meet here: in a map the later entry wins, but a repeated declared
 * member is a failure.
 */
#include <chrono>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "infrastructure/ado/work_item_records.hpp"
#include "tests/infrastructure/ado/record_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

using namespace std::chrono;

// Midnight UTC on 1 March 2025, the base from which the expected instants below are built by
// adding or subtracting durations.
constexpr UtcInstant march_first = sys_days{year{2025} / March / 1};

TEST(WorkItemRecords, WorkItemFieldsStayAsSent)
{
    auto wiql = read_ok<WiqlResult>(R"({"queryType":"flat","workItems":[{"id":1,"url":"u"},[2]],"asOf":"x"})");
    ASSERT_EQ(wiql.work_items.size(), 2u);
    EXPECT_EQ(wiql.work_items[1].id, 2u);

    auto bare = read_ok<RawWorkItem>(R"({"id":1,"rev":2,"fields":{}})");
    EXPECT_TRUE(bare.fields.empty());
    EXPECT_TRUE(bare.relations.empty());
    // The array form may leave off the relations, which come last, but not the fields: [1,2] is
    // refused in the failure table.
    EXPECT_EQ(read_ok<RawWorkItem>(R"([1,2,{}])").rev, 2u);

    // System.Title is sent twice in the fields and name twice in the attributes. Both are maps, so
    // the later value replaces the earlier one without a failure.
    auto item = read_ok<RawWorkItem>(R"({"id":1,"rev":3,"fields":{
        "System.Title":"first","Microsoft.VSTS.Common.Priority":2,"System.Parent":null,
        "System.AssignedTo":{"displayName":"D","uniqueName":"d@x"},"System.Tags":[1,"a"],"System.Title":"second"},
        "relations":[{"rel":"System.LinkTypes.Hierarchy-Forward","url":"https://x/2"},
                     {"rel":"ArtifactLink","url":"vstfs:///Git/Commit/1","attributes":{"name":"Fixed in Commit","name":"Commit"}}]})");
    // A null field stays in the map as JSON null, so a field sent as null can be told from one not
    // sent. In nlohmann::json a brace list made up of pairs that start with a string becomes an
    // object, as for System.AssignedTo; the tags call array to ask for an array outright.
    json::ValueMap const expected_fields{
        {"Microsoft.VSTS.Common.Priority", 2},
        {"System.AssignedTo", nlohmann::json{{"displayName", "D"}, {"uniqueName", "d@x"}}},
        {"System.Parent", nullptr},
        {"System.Tags", nlohmann::json::array({1, "a"})},
        {"System.Title", "second"},
    };
    EXPECT_EQ(item.fields, expected_fields);
    ASSERT_EQ(item.relations.size(), 2u);
    EXPECT_TRUE(item.relations[0].attributes.empty());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(item.relations[1].attributes, (json::ValueMap{{"name", "Commit"}}));

    // A relation the service sent without its type still reads; the rules drop it later.
    auto const untyped = read_ok<RawWorkItem>(
        R"({"id":1,"rev":1,"fields":{},"relations":[{"url":"https://x/2"},{"rel":null,"url":"https://x/3"}]})");
    ASSERT_EQ(untyped.relations.size(), 2u);
    EXPECT_EQ(untyped.relations[0].rel, std::nullopt);
    EXPECT_EQ(untyped.relations[1].rel, std::nullopt);
    EXPECT_EQ(untyped.relations[1].url, "https://x/3");
}

TEST(WorkItemRecords, UpdatesReadTheirInstantAndChanges)
{
    // The second update uses the array form for its identity, display name before unique name, and
    // for the change of System.Title, old value before new.
    auto updates = read_ok<ValueList<RawUpdate>>(R"({"count":2,"value":[
        {"id":1,"revisedBy":{"displayName":"D","id":"x"},"revisedDate":"2025-03-01T09:00:00+09:00"},
        {"id":2,"revisedBy":["E","e@x"],"revisedDate":"2025-03-01T00:00:00.25Z","fields":{
            "System.State":{"oldValue":"New","newValue":"Active"},
            "System.AssignedTo":{"newValue":{"displayName":"D"}},
            "System.Reason":{"oldValue":"x","newValue":null},
            "System.Title":["a","b"],
            "System.State":{"newValue":"Done"}}}
    ]})");
    ASSERT_EQ(updates.value.size(), 2u);
    // 09:00 at an offset of +09:00 is 00:00 UTC, so the local time sent is moved back nine hours.
    EXPECT_EQ(updates.value[0].revised_date, march_first);
    EXPECT_TRUE(updates.value[0].fields.empty());
    auto const& second = updates.value[1];
    EXPECT_EQ(second.revised_date, march_first + milliseconds(250));
    EXPECT_EQ(second.revised_by.unique_name, "e@x");
    // Five changes were sent, but System.State came twice, so four remain.
    ASSERT_EQ(second.fields.size(), 4u);
    // The map is ordered by field name, not by arrival: System.State was sent first, yet
    // System.AssignedTo leads.
    EXPECT_EQ(second.fields.begin()->first, "System.AssignedTo");
    EXPECT_EQ(second.fields.at("System.AssignedTo").new_value, (nlohmann::json{{"displayName", "D"}}));
    EXPECT_FALSE(second.fields.at("System.AssignedTo").old_value);
    EXPECT_EQ(second.fields.at("System.Reason").old_value, "x");
    // A null new value reads as absent here, unlike a null in a work item's fields, which is kept
    // as JSON null.
    EXPECT_FALSE(second.fields.at("System.Reason").new_value);
    // A later duplicate replaces the whole change, the value before included.
    EXPECT_FALSE(second.fields.at("System.State").old_value);
    EXPECT_EQ(second.fields.at("System.State").new_value, "Done");
    EXPECT_EQ(second.fields.at("System.Title").new_value, "b");
}

TEST(WorkItemRecords, UpdatesReadDatesOfTheWholeCalendar)
{
    // Doubled braces come out of fmt as single ones, so the date is the one part filled in. The
    // identity is in array form with a null unique name.
    auto const update = [](std::string_view date) {
        return fmt::format(R"({{"id":1,"revisedBy":["D",null],"revisedDate":"{}"}})", date);
    };
    // 253,370,764,800 seconds: past the span of a nanosecond count.
    EXPECT_EQ(read_ok<RawUpdate>(update("9999-01-01T00:00:00Z")).revised_date, (CalendarInstant{253'370'764'800, 0}));
    // Instants before 1970 count down from zero: 719,162 days of 86,400 seconds lie between the
    // first day of year 1 and the epoch. The year before that is refused, at the closing quote of
    // the date in column 67.
    EXPECT_EQ(read_ok<RawUpdate>(update("0001-01-01T00:00:00Z")).revised_date, (CalendarInstant{-62'135'596'800, 0}));
    EXPECT_EQ(outcome<RawUpdate>(update("0000-01-01T00:00:00Z")), "input is out of range at line 1 column 67");
}

TEST(WorkItemRecords, CommentsTypesAndStates)
{
    auto page = read_ok<RawComments>(R"({"totalCount":1,"comments":[{"id":1,"text":"<p>x</p>",
        "createdBy":{"displayName":"D","uniqueName":"d@x"},"createdDate":"2025-02-28T23:59:59.999999999-00:30"}],
        "continuationToken":"t"})");
    ASSERT_EQ(page.comments.size(), 1u);
    // An offset of -00:30 means UTC is 30 minutes ahead, so one nanosecond before midnight becomes
    // one nanosecond before 00:30 on 1 March. This also shows that all nine fractional digits
    // count.
    EXPECT_EQ(page.comments[0].created_date, march_first + minutes(30) - nanoseconds(1));
    EXPECT_EQ(page.continuation_token, "t");
    EXPECT_FALSE(read_ok<RawComments>(R"({"comments":[]})").continuation_token);
    EXPECT_FALSE(read_ok<RawComments>(R"({"comments":[],"continuationToken":null})").continuation_token);
    // In array form the token's place must be filled, with null when there is none; [[]] alone is
    // refused for its length.
    EXPECT_FALSE(read_ok<RawComments>("[[],null]").continuation_token);
    // The text is optional: without it, or null, the comment still reads.
    auto const textless = read_ok<RawComments>(R"({"comments":[
        {"id":2,"createdBy":["D",null],"createdDate":"2025-03-01T00:00:00Z"},
        {"id":1,"text":null,"createdBy":["D",null],"createdDate":"2025-03-01T00:00:00Z"}]})");
    ASSERT_EQ(textless.comments.size(), 2u);
    EXPECT_FALSE(textless.comments[0].text);
    EXPECT_FALSE(textless.comments[1].text);
    EXPECT_EQ(page.comments[0].text, "<p>x</p>");
    EXPECT_EQ(page.comments[0].id, 1u);
    // The service's published answers name the id commentId.
    auto const named = read_ok<RawComment>(R"({"workItemId":299,"commentId":45,"version":1,"text":"t",
        "createdBy":["D",null],"createdDate":"2025-03-01T00:00:00Z"})");
    // The two names fill separate optional members, so code that needs the id must look at both.
    EXPECT_FALSE(named.id);
    EXPECT_EQ(named.comment_id, 45u);

    // A type may have a null colour, no colour key, or an array that ends after the name; each
    // reads as no colour. A state is stricter and must carry its colour, as the failure table
    // shows.
    auto types = read_ok<ValueList<TypeEntry>>(R"({"count":3,"value":[{"name":"Bug","color":"CC293D"},{"name":"Task","color":null},["Epic"]]})");
    ASSERT_EQ(types.value.size(), 3u);
    EXPECT_EQ(types.value[0].color, "CC293D");
    EXPECT_FALSE(types.value[1].color);
    EXPECT_FALSE(types.value[2].color);

    auto states = read_ok<ValueList<StateEntry>>(R"({"value":[{"name":"Active","color":"007acc","category":"SomethingNew"}]})");
    ASSERT_EQ(states.value.size(), 1u);
    // The category is kept as text, so a name the program does not know still reads.
    EXPECT_EQ(states.value[0].category, "SomethingNew");
}

// Builds a work item that holds the given number of nested empty arrays, either as a value inside
// fields or under the key "a" beside fields, which the record does not declare. With depth 2 and
// declared true the result ends in "fields":{"a":[[]]}}. The depth must not be negative, since it
// is cast to an unsigned length.
std::string nested_fields(int depth, bool declared)
{
    std::string input = declared ? R"({"id":1,"rev":1,"fields":{"a":)" : R"({"id":1,"rev":1,"fields":{},"a":)";
    input += std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
    return input + (declared ? "}}" : "}");
}

TEST(WorkItemRecords, RawValuesTakeDepthLevels)
{
    // The record and the fields object take two levels, so 125 arrays reach level 127.
    EXPECT_EQ(outcome<RawWorkItem>(nested_fields(125, true)), "read");
    // The text before the arrays is 30 characters long, so the 126th bracket, which would open
    // level 128, stands at column 156.
    EXPECT_EQ(outcome<RawWorkItem>(nested_fields(126, true)), "recursion limit exceeded at line 1 column 156");
    // A value under an undeclared key is skipped without being held to the depth limit, so even
    // 1000 levels read.
    EXPECT_EQ(outcome<RawWorkItem>(nested_fields(1000, false)), "read");
}

TEST(WorkItemRecords, FailuresNameTheirPlace)
{
    constexpr auto item = &outcome<RawWorkItem>;
    constexpr auto update = &outcome<RawUpdate>;
    constexpr auto comments = &outcome<RawComments>;
    // A refused string or number is reported at its last character, but a refused array at the
    // character before its bracket: fields as [] fails at column 25, the colon. Dates fail at
    // their closing quote, as in column 66 when the offset is missing. The date with a space
    // instead of T fails only for its trailing x, so the space itself is accepted. A field change
    // is a record, not a map, so its array form needs both elements and a second newValue is
    // refused, although a repeated field name is not.
    FailureCase const cases[] = {
        {&outcome<WiqlResult>, "{}", "missing field `workItems` at line 1 column 2"},
        {&outcome<WiqlResult>, "[]", "invalid length 0, expected struct WiqlResult with 1 element at line 1 column 2"},
        {&outcome<WiqlResult>, R"({"workItems":[{"id":1.5}]})", "invalid type: floating point `1.5`, expected u32 at line 1 column 23"},
        {item, R"({"id":1,"fields":{}})", "missing field `rev` at line 1 column 20"},
        {item, R"({"id":1,"rev":1})", "missing field `fields` at line 1 column 16"},
        {item, "[1,2]", "invalid length 2, expected struct RawWorkItem with 4 elements at line 1 column 5"},
        {item, R"("x")", "invalid type: string \"x\", expected struct RawWorkItem at line 1 column 3"},
        {item, R"({"id":-1,"rev":1,"fields":{}})", "invalid value: integer `-1`, expected u32 at line 1 column 8"},
        {item, R"({"id":4294967296,"rev":1,"fields":{}})", "invalid value: integer `4294967296`, expected u32 at line 1 column 16"},
        {item, R"({"id":1,"rev":1,"fields":null})", "invalid type: null, expected a map at line 1 column 29"},
        {item, R"({"id":1,"rev":1,"fields":[]})", "invalid type: sequence, expected a map at line 1 column 25"},
        {item, R"({"id":1,"rev":1,"fields":{},"relations":null})", "invalid type: null, expected a sequence at line 1 column 44"},
        {item, R"({"id":1,"rev":1,"fields":{},"relations":[{"rel":"r"}]})", "missing field `url` at line 1 column 52"},
        {item, R"({"id":1,"rev":1,"fields":{},"relations":[{"rel":"r","url":"u","attributes":null}]})",
         "invalid type: null, expected a map at line 1 column 79"},
        {item, R"({"id":1,"rev":1,"fields":{"a":1,}})", "trailing comma at line 1 column 33"},
        {update, R"({"id":1,"revisedBy":null,"revisedDate":"2025-03-01T00:00:00Z"})",
         "invalid type: null, expected struct RawIdentity at line 1 column 24"},
        {update, R"({"id":1,"revisedBy":["D",null]})", "missing field `revisedDate` at line 1 column 31"},
        {update, R"({"id":1,"revisedBy":["D",null],"revisedDate":"2025-03-01T00:00:00"})", "premature end of input at line 1 column 66"},
        {update, R"({"id":1,"revisedBy":["D",null],"revisedDate":20250301})",
         "invalid type: integer `20250301`, expected an RFC 3339 formatted date and time string at line 1 column 53"},
        {update, R"({"id":1,"revisedBy":["D",null],"revisedDate":"2025-13-01T00:00:00Z"})", "input is out of range at line 1 column 67"},
        {update, R"({"id":1,"revisedBy":["D",null],"revisedDate":"2025-03-01T00:00:00Z","fields":null})",
         "invalid type: null, expected a map at line 1 column 81"},
        {update, R"({"id":1,"revisedBy":["D",null],"revisedDate":"2025-03-01T00:00:00Z","fields":{"System.State":null}})",
         "invalid type: null, expected struct RawFieldChange at line 1 column 97"},
        {update, R"({"id":1,"revisedBy":["D",null],"revisedDate":"2025-03-01T00:00:00Z","fields":{"S":[]}})",
         "invalid length 0, expected struct RawFieldChange with 2 elements at line 1 column 84"},
        {update, R"({"id":1,"revisedBy":["D",null],"revisedDate":"2025-03-01T00:00:00Z","fields":{"S":[1]}})",
         "invalid length 1, expected struct RawFieldChange with 2 elements at line 1 column 85"},
        {update, R"({"id":1,"revisedBy":["D",null],"revisedDate":"2025-03-01T00:00:00Z","fields":{"S":{"newValue":1,"newValue":2}}})",
         "duplicate field `newValue` at line 1 column 106"},
        {update, R"({"id":1,"revisedBy":["D",null],"revisedDate":"2025-03-01T00:00:00Z","fields":{"S":{"newValue":[}}})",
         "expected value at line 1 column 96"},
        {&outcome<ValueList<RawUpdate>>, "{}", "missing field `value` at line 1 column 2"},
        {&outcome<ValueList<RawUpdate>>, "[]", "invalid length 0, expected struct ValueList with 1 element at line 1 column 2"},
        {comments, R"({"continuationToken":"t"})", "missing field `comments` at line 1 column 25"},
        {comments, "[[]]", "invalid length 1, expected struct RawComments with 2 elements at line 1 column 4"},
        {comments, R"({"comments":[{"id":1,"text":"t","createdDate":"2025-03-01T00:00:00Z"}]})",
         "missing field `createdBy` at line 1 column 69"},
        {comments, R"({"comments":[{"id":1,"text":"t","createdBy":["D",null],"createdDate":"2025-03-01 00:00:00Zx"}]})",
         "trailing input at line 1 column 92"},
        {&outcome<ValueList<StateEntry>>, R"({"value":[{"name":"New","category":"Proposed"}]})", "missing field `color` at line 1 column 46"},
        {&outcome<ValueList<TypeEntry>>, R"({"value":[{"color":"x"}]})", "missing field `name` at line 1 column 23"},
        {&outcome<ValueList<TypeEntry>>, R"({"value":[{"name":null}]})", "invalid type: null, expected a string at line 1 column 22"},
    };
    expect_outcomes(cases);
}

} // namespace
} // namespace brinkel::ado::testing
