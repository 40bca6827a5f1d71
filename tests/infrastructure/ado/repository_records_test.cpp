/*
 * Pins how repository lists, branch lists, repository references, changed items and file contents
 * are read from JSON. The two lists are strict: value must be present, and so must the names and
 * ids inside. A repository reference, a changed item and a file content accept an empty object and
 * fall back to defaults. The first three tests check the members that are read, and the last
 * compares complete failure texts from outcome.
 */
#include <gtest/gtest.h>

#include "infrastructure/ado/repository_records.hpp"
#include "tests/infrastructure/ado/record_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

TEST(RepositoryRecords, RepositoryListDefaultsAndArrayForm)
{
    // The second entry fills its members by position: id, name, project, default branch, web
    // address, remote address. The null in fifth place leaves the web address absent, and the two
    // flags after the sixth may be left off, so they stay false.
    auto list = read_ok<List>(R"({"count":2,"value":[
        {"id":"r","name":"n","project":{"id":"p","name":"P","state":"wellFormed"},"defaultBranch":null,"size":10},
        ["s","m",["q","Q"],"refs/heads/main",null,"https://x/_git/m"]
    ]})");
    ASSERT_EQ(list.value.size(), 2u);
    auto const& first = list.value[0];
    EXPECT_EQ(first.project.name, "P");
    EXPECT_FALSE(first.default_branch);
    EXPECT_FALSE(first.web_url);
    EXPECT_FALSE(first.remote_url);
    EXPECT_FALSE(first.is_disabled);
    EXPECT_FALSE(first.is_in_maintenance);
    auto const& second = list.value[1];
    EXPECT_EQ(second.project.id, "q");
    EXPECT_EQ(second.default_branch, "refs/heads/main");
    EXPECT_FALSE(second.web_url);
    EXPECT_EQ(second.remote_url, "https://x/_git/m");
    EXPECT_FALSE(second.is_disabled);

    EXPECT_TRUE(read_ok<List>(R"({"value":[]})").value.empty());
    // The three opening brackets are the list, its value sequence and one entry. The seventh and
    // eighth elements are the disabled and maintenance flags, which need the nulls before them to
    // hold their places.
    auto flags = read_ok<List>(R"([[["r","n",["p","P"],null,null,null,true,true]]])");
    ASSERT_EQ(flags.value.size(), 1u);
    EXPECT_TRUE(flags.value[0].is_disabled);
    EXPECT_TRUE(flags.value[0].is_in_maintenance);
}

TEST(RepositoryRecords, BranchesAndPullRequestRepository)
{
    auto branches = read_ok<BranchList>(R"({"value":[{"name":"refs/heads/main","objectId":"abc"},["refs/heads/x","def",true]],"count":2})");
    ASSERT_EQ(branches.value.size(), 2u);
    EXPECT_EQ(branches.value[0].object_id, "abc");
    EXPECT_FALSE(branches.value[0].is_locked);
    EXPECT_TRUE(branches.value[1].is_locked);

    // A missing member, a null project and empty strings all end in the same record, so code that
    // uses it cannot tell these inputs apart.
    for (auto const* input : {"{}", "[]", R"({"project":null,"url":"u"})", R"(["",""])"}) {
        SCOPED_TRACE(input);
        auto repository = read_ok<RepositoryRef>(input);
        EXPECT_EQ(repository.id, "");
        EXPECT_EQ(repository.name, "");
        EXPECT_FALSE(repository.project);
    }
    // An empty object gives a project that is present with an empty id, unlike null, which gives
    // no project.
    auto empty_project = read_ok<RepositoryRef>(R"({"id":"r","project":{}})");
    ASSERT_TRUE(empty_project.project);
    EXPECT_EQ(empty_project.project->id, "");
    // A project reference reads from one element, whereas the Project of a repository list needs
    // both id and name and refuses ["p"].
    EXPECT_EQ(read_ok<RepositoryRef>(R"(["r","n",["p"]])").project->id, "p");
}

TEST(RepositoryRecords, ChangedItemAndFileContent)
{
    auto item = read_ok<ChangeItem>(R"({"path":"/src/a.cpp","objectId":"x"})");
    EXPECT_EQ(item.path, "/src/a.cpp");
    EXPECT_FALSE(item.is_folder);
    EXPECT_EQ(item.git_object_type, "");
    // In array form the folder flag comes second and the object type third.
    EXPECT_EQ(read_ok<ChangeItem>(R"(["/d",true,"tree"])").git_object_type, "tree");

    EXPECT_FALSE(read_ok<ItemContentResponse>("{}").content);
    EXPECT_FALSE(read_ok<ItemContentResponse>("[]").content);
    EXPECT_FALSE(read_ok<ItemContentResponse>(R"({"content":null})").content);
    // Empty content is still content: an empty optional would not equal "", so this check
    // separates an empty file from an answer without content.
    EXPECT_EQ(read_ok<ItemContentResponse>(R"({"content":""})").content, "");
    // The raw string holds a backslash and an n, which the reader decodes to the single newline
    // expected on the right.
    EXPECT_EQ(read_ok<ItemContentResponse>(R"({"content":"a\nb"})").content, "a\nb");
}

TEST(RepositoryRecords, FailuresNameTheirPlace)
{
    constexpr auto list = &outcome<List>;
    constexpr auto branches = &outcome<BranchList>;
    // An array may be too short even where the object form could omit the same members: five
    // elements of a repository entry fail at the closing bracket in column 39, although the
    // missing sixth, the remote address, is optional by key. A branch given as an array needs its
    // third element too, though isLocked may be left out of an object. Null is refused for a
    // required project and for flags. A repeated key fails even when both values are equal, as
    // with the two names "n".
    FailureCase const cases[] = {
        {list, "{}", "missing field `value` at line 1 column 2"},
        {list, "[]", "invalid length 0, expected struct List with 1 element at line 1 column 2"},
        {list, R"({"value":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {list, R"({"value":[{"id":"r","name":"n"}]})", "missing field `project` at line 1 column 31"},
        {list, R"({"value":[{"id":"r","name":"n","project":null}]})", "invalid type: null, expected struct Project at line 1 column 45"},
        {list, R"({"value":[{"id":"r","name":"n","project":{"id":"p"}}]})", "missing field `name` at line 1 column 51"},
        {list, R"({"value":[{"ID":"r","name":"n","project":["p","P"]}]})", "missing field `id` at line 1 column 51"},
        {list, R"({"value":[["r","n",["p","P"],null,null]]})", "invalid length 5, expected struct Entry with 8 elements at line 1 column 39"},
        {list, R"({"value":[{"id":"r","name":"n","project":["p","P"],"isDisabled":"no"}]})",
         "invalid type: string \"no\", expected a boolean at line 1 column 68"},
        {list, R"({"value":[{"id":"r","name":"n","project":["p","P"],"name":"n"}]})", "duplicate field `name` at line 1 column 57"},
        {list, R"({"value":[["r","n",["p"]]]})", "invalid length 1, expected struct Project with 2 elements at line 1 column 24"},
        {branches, "{}", "missing field `value` at line 1 column 2"},
        {branches, "[]", "invalid length 0, expected struct BranchList with 1 element at line 1 column 2"},
        {branches, R"({"value":[["refs/heads/a"]]})", "invalid length 1, expected struct BranchEntry with 3 elements at line 1 column 26"},
        {branches, R"({"value":[{"objectId":"abc"}]})", "missing field `name` at line 1 column 28"},
        {branches, R"({"value":[{"name":"a","objectId":"b","isLocked":null}]})", "invalid type: null, expected a boolean at line 1 column 52"},
        {&outcome<RepositoryRef>, R"({"project":{"id":null}})", "invalid type: null, expected a string at line 1 column 21"},
        {&outcome<RepositoryRef>, R"({"project":5})", "invalid type: integer `5`, expected struct ProjectRef at line 1 column 12"},
        {&outcome<RepositoryRef>, R"(["r","n",null,1])", "trailing characters at line 1 column 15"},
        {&outcome<ChangeItem>, R"({"isFolder":null})", "invalid type: null, expected a boolean at line 1 column 16"},
        {&outcome<ChangeItem>, R"({"path":null})", "invalid type: null, expected a string at line 1 column 12"},
        {&outcome<ItemContentResponse>, R"({"content":1})", "invalid type: integer `1`, expected a string at line 1 column 12"},
    };
    expect_outcomes(cases);
}

} // namespace
} // namespace brinkel::ado::testing
