/*
 * Pins how iteration and change lists are read from JSON text. Records may come as objects,
 * matched by key, or as arrays, matched by position, and the first test checks that both give the
 * same members and defaults. The second runs a table through expect_outcomes, which compares the
 * complete failure text, so a change in wording or column breaks a row.
 */
#include <gtest/gtest.h>

#include "infrastructure/ado/iteration_records.hpp"
#include "tests/infrastructure/ado/record_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

TEST(IterationRecords, IterationsAndChanges)
{
    EXPECT_TRUE(read_ok<IterationListResponse>("{}").value.empty());
    EXPECT_TRUE(read_ok<IterationListResponse>("[]").value.empty());
    // The second entry is in array form, so its first element fills id: [3] gives 3.
    auto iterations = read_ok<IterationListResponse>(R"({"value":[{"id":1,"sourceRefCommit":{}},[3]],"count":2})");
    ASSERT_EQ(iterations.value.size(), 2u);
    EXPECT_EQ(iterations.value[1].id, 3u);

    EXPECT_TRUE(read_ok<ChangesResponse>("{}").change_entries.empty());
    auto changes = read_ok<ChangesResponse>(R"({"changeEntries":[
        {"changeType":"edit, rename","item":{"path":"/a.cpp","objectId":"x"},"originalPath":"/b.cpp"},
        {"item":null}, {}, ["add"], ["delete",["/d",true]]
    ]})");
    ASSERT_EQ(changes.change_entries.size(), 5u);
    auto const& renamed = changes.change_entries[0];
    EXPECT_EQ(renamed.change_type, "edit, rename");
    ASSERT_TRUE(renamed.item);
    EXPECT_EQ(renamed.item->path, "/a.cpp");
    EXPECT_FALSE(renamed.item->is_folder);
    EXPECT_EQ(renamed.item->git_object_type, "");
    // Entries 1 to 3 have a null item, no item and an array that ends before the item; each leaves
    // it empty.
    for (std::size_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(changes.change_entries[i].item);
    }
    EXPECT_EQ(changes.change_entries[1].change_type, "");
    EXPECT_EQ(changes.change_entries[3].change_type, "add");
    EXPECT_TRUE(changes.change_entries[4].item->is_folder);
}

TEST(IterationRecords, FailuresNameTheirPlace)
{
    constexpr auto iterations = &outcome<IterationListResponse>;
    constexpr auto changes = &outcome<ChangesResponse>;
    // A missing field is reported at the brace closing its object: in the third row "Id" does not
    // match id, and that object ends at column 27. A surplus array element is reported where it
    // starts, as the 1 at column 32 in the last row.
    FailureCase const cases[] = {
        {iterations, R"({"value":[{}]})", "missing field `id` at line 1 column 12"},
        {iterations, R"({"value":[[]]})", "invalid length 0, expected struct IterationEntry with 1 element at line 1 column 12"},
        {iterations, R"({"value":[{"id":1},{"Id":2}]})", "missing field `id` at line 1 column 27"},
        {iterations, R"({"value":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {changes, R"({"changeEntries":null})", "invalid type: null, expected a sequence at line 1 column 21"},
        {changes, R"({"changeEntries":[{"changeType":null}]})", "invalid type: null, expected a string at line 1 column 36"},
        {changes, R"({"changeEntries":[{"item":{"isFolder":"no"}}]})", "invalid type: string \"no\", expected a boolean at line 1 column 42"},
        {changes, R"({"changeEntries":[{"item":3}]})", "invalid type: integer `3`, expected struct ChangeItem at line 1 column 27"},
        {changes, R"({"changeEntries":[["edit",null,1]]})", "trailing characters at line 1 column 32"},
    };
    expect_outcomes(cases);
}

} // namespace
} // namespace brinkel::ado::testing
