/*
 * Checks the JSON rows for work item lists and for the metadata records of work item types and
 * states. A fully filled item and a sparse one go through writer and reader, and exact texts fix
 * the key order and the form of numbers. The reading tests build their input from `required_keys`,
 * which holds the members an item cannot do without, and wrap it with `list_of`; optional members
 * are then added one by one to see which values are accepted. Expected errors include the column,
 * so those two helpers and the error tables must change together.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/cache/work_item_rows.hpp"
#include "tests/infrastructure/cache/read_outcome.hpp"

namespace brinkel::cache::testing {
namespace {

// Optional members all have a value here, and several are extreme or negative: the smallest 32-bit
// priority and a due date 1 ms before the epoch. The priority is written as a subtraction because
// 2147483648 does not fit a 32-bit int, and the minus sign would be applied only afterwards.
WorkItemSummaryRec full_item()
{
    return {
        .id = 42,
        .title = "Crash on start",
        .work_item_type = "Bug",
        .type_color = "CC293D",
        .state = "Active",
        .state_color = "007acc",
        .state_category = "InProgress",
        .assigned_to = IdentitySummaryRec{"Ada", "ada@contoso.com"},
        .priority = -2147483647 - 1,
        .severity = "2 - High",
        .effort = 2.5,
        .due_date_ms = -1,
        .iteration_path = "Proj\\Sprint 1",
        .changed_at_ms = 1700000000123,
        .web_url = "https://wi/42",
    };
}

// What is not set here keeps its default and must still be written: empty strings for the colours
// and the category, 0 for the change time, and `null` for the optional members.
WorkItemSummaryRec bare_item()
{
    WorkItemSummaryRec item;
    item.id = 7;
    item.title = "t";
    item.work_item_type = "Task";
    item.state = "New";
    item.web_url = "w";
    return item;
}

TEST(WorkItemRows, WriterGivesEveryKeyInDeclaredOrder)
{
    // The full item shows the form of each value and the sparse one shows that no key is left out
    // when there is no value.
    WorkItemListRec const list{.items = {full_item(), bare_item()}, .truncated = true, .fetched_at_ms = 1700000000000};
    EXPECT_EQ(serialize_work_item_list_rec(list),
              R"({"items":[{"id":42,"title":"Crash on start","work_item_type":"Bug","type_color":"CC293D","state":"Active",)"
              R"("state_color":"007acc","state_category":"InProgress","assigned_to":{"display_name":"Ada","unique_name":"ada@contoso.com"},)"
              R"("priority":-2147483648,"severity":"2 - High","effort":2.5,"due_date_ms":-1,"iteration_path":"Proj\\Sprint 1",)"
              R"("changed_at_ms":1700000000123,"web_url":"https://wi/42"},)"
              R"({"id":7,"title":"t","work_item_type":"Task","type_color":"","state":"New","state_color":"","state_category":"",)"
              R"("assigned_to":null,"priority":null,"severity":null,"effort":null,"due_date_ms":null,"iteration_path":null,)"
              R"("changed_at_ms":0,"web_url":"w"}],"truncated":true,"fetched_at_ms":1700000000000})");
}

TEST(WorkItemRows, EffortIsWrittenShortestAndNonFiniteAsNull)
{
    struct Case {
        double effort;
        char const* written;
    };
    // 3.0 keeps its `.0`, so a whole effort still looks like a floating point number. JSON has no
    // infinity or NaN, which is why both become `null`. The comma in the expected text closes the
    // number: a longer form such as 0.1000000000000001 would not match.
    Case const cases[] = {
        {2.5, R"("effort":2.5,)"},
        {3.0, R"("effort":3.0,)"},
        {0.1, R"("effort":0.1,)"},
        {std::numeric_limits<double>::infinity(), R"("effort":null,)"},
        {std::numeric_limits<double>::quiet_NaN(), R"("effort":null,)"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.written);
        auto item = bare_item();
        item.effort = row.effort;
        auto text = serialize_work_item_list_rec({.items = {item}});
        EXPECT_NE(text.find(row.written), std::string::npos) << text;
        // Only success is checked, not equality, because a non-finite effort comes back as no
        // effort at all.
        EXPECT_TRUE(read_work_item_list_rec(text));
    }
}

TEST(WorkItemRows, RowsReadBackAsWritten)
{
    // The flag is false and the fetch time negative, the opposite of the writer test, so both
    // signs and both flag values are covered.
    WorkItemListRec const list{.items = {full_item(), bare_item()}, .truncated = false, .fetched_at_ms = -5};
    auto back = read_work_item_list_rec(serialize_work_item_list_rec(list));
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(*back, list);
}

// Members without the surrounding braces, so that a test can append more. `state_category` is
// required but may be empty: the key must be there, its text need not say anything.
constexpr char const* required_keys =
    R"("id":1,"title":"t","work_item_type":"Bug","type_color":"c","state":"s","state_color":"c","state_category":"",)"
    R"("changed_at_ms":0,"web_url":"w")";

// Everything stays on one line, and 11 characters come before the members. An error column is
// therefore 11 plus the offset within `item_members`.
std::string list_of(std::string const& item_members)
{
    return R"({"items":[{)" + item_members + R"(}],"truncated":false,"fetched_at_ms":0})";
}

TEST(WorkItemRows, OptionalsAbsentOrNullReadAsNone)
{
    // The first pass leaves the optional keys out and the second gives them as `null`; both must
    // end in the same empty members.
    auto const nulls = std::string(required_keys) +
                       R"(,"assigned_to":null,"priority":null,"severity":null,"effort":null,"due_date_ms":null,"iteration_path":null)";
    for (auto const& members : {std::string(required_keys), nulls}) {
        SCOPED_TRACE(members);
        auto list = read_work_item_list_rec(list_of(members));
        ASSERT_TRUE(list) << list.error().display();
        auto const& item = list->items.at(0);
        EXPECT_FALSE(item.assigned_to || item.priority || item.severity || item.effort || item.due_date_ms || item.iteration_path);
        EXPECT_EQ(item.state_category, "");
    }
    // 2147483647 is the largest priority that fits, and an effort of 3 without a decimal point is
    // accepted as 3.0. The unknown `assignedTo` inside the identity is skipped, and `unique_name`
    // may be absent.
    auto numbers = read_work_item_list_rec(list_of(std::string(required_keys) +
                                                   R"(,"priority":2147483647,"effort":3,"due_date_ms":-1,"assigned_to":{"display_name":"Bo","assignedTo":1})"));
    ASSERT_TRUE(numbers) << numbers.error().display();
    auto const& item = numbers->items.at(0);
    EXPECT_EQ(item.priority, 2147483647);
    EXPECT_EQ(item.effort, 3.0);
    EXPECT_EQ(item.due_date_ms, -1);
    EXPECT_EQ(item.assigned_to, (IdentitySummaryRec{"Bo", std::nullopt}));
}

TEST(WorkItemRows, FailuresNameWhatIsWrongAndWhere)
{
    // `required_keys` is 140 characters long, so a priority of 2147483648 ends at 11 + 140 + 22 =
    // 173; it is one above the largest value. Integers are strict: 2.0 is refused for the priority
    // although an integer is fine for the effort. An identity needs its `display_name`. In the
    // array row the 15th element, `web_url`, is missing, and the error appears at the inner
    // bracket.
    std::string const cases[][2] = {
        {list_of(std::string(required_keys) + R"(,"priority":2147483648)"),
         "invalid value: integer `2147483648`, expected i32 at line 1 column 173"},
        {list_of(std::string(required_keys) + R"(,"priority":2.0)"), "invalid type: floating point `2.0`, expected i32 at line 1 column 166"},
        {list_of(std::string(required_keys) + R"(,"effort":"3")"), "invalid type: string \"3\", expected f64 at line 1 column 164"},
        {list_of(std::string(required_keys) + R"(,"due_date_ms":1.5)"), "invalid type: floating point `1.5`, expected i64 at line 1 column 169"},
        {list_of(std::string(required_keys) + R"(,"assigned_to":{"unique_name":"x"})"),
         "missing field `display_name` at line 1 column 185"},
        {list_of(R"("id":1,"title":"t","work_item_type":"Bug","type_color":"c","state":"s","state_color":"c","changed_at_ms":0,"web_url":"w")"),
         "missing field `state_category` at line 1 column 132"},
        {R"({"items":[],"truncated":false})", "missing field `fetched_at_ms` at line 1 column 30"},
        {R"({"items":[],"fetched_at_ms":0})", "missing field `truncated` at line 1 column 30"},
        {R"({"items":[[1,"t","Bug","c","s","c","",null,null,null,null,null,null,0]],"truncated":false,"fetched_at_ms":0})",
         "invalid length 14, expected struct WorkItemSummaryRec with 15 elements at line 1 column 70"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(outcome<&read_work_item_list_rec>(row[0]), row[1]);
    }
    // The outer array stands for the list record and holds items, truncation flag and fetch time;
    // each item inside is an array of 15 elements, with `null` in the place of an optional member
    // that has no value.
    auto array = read_work_item_list_rec(R"([[[1,"t","Bug","c","s","c","",null,null,null,null,null,null,0,"w"]],false,0])");
    ASSERT_TRUE(array) << array.error().display();
    EXPECT_EQ(array->items.at(0).web_url, "w");
}

TEST(MetadataRows, WriterAndReaderAgree)
{
    // The second row has an empty colour and category. They are written as empty strings, not left
    // out, because the reader insists on the keys.
    std::vector<MetadataRecord> const rows{{"Bug", "CC293D", "Active", "007acc", "InProgress"}, {"Bug", "CC293D", "Done", "", ""}};
    auto text = serialize_metadata_record_list(rows);
    EXPECT_EQ(text, R"([{"work_item_type":"Bug","type_color":"CC293D","name":"Active","color":"007acc","category":"InProgress"},)"
                    R"({"work_item_type":"Bug","type_color":"CC293D","name":"Done","color":"","category":""}])");
    auto back = read_metadata_record_list(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rows);

    // White space around and inside the array is allowed, and an empty array is a valid list.
    auto none = read_metadata_record_list(" [ ] ");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // The first row is complete, so the failure comes from the second and takes the list with it.
    // The column counts from the start of the whole text: the second row begins at 82 and its
    // closing brace is at 145.
    EXPECT_EQ(outcome<&read_metadata_record_list>(
                  R"([{"work_item_type":"Bug","type_color":"c","name":"n","color":"c","category":"x"},{"work_item_type":"Bug","type_color":"c","name":"n","color":"c"}])"),
              "missing field `category` at line 1 column 145");
}

} // namespace
} // namespace brinkel::cache::testing
