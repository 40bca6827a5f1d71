/*
 * Checks the JSON rows for pull requests, changed files and projects in both directions. Filled
 * records are written and compared with exact text, then read back and compared with the original
 * value. Pull request rows get the closest look, since rows that lack the later keys must still
 * read: `old_row` builds such a row and appends extra members to it, for the tolerant cases as
 * well as the failing ones. Failures are compared as full messages with their column, so the
 * length of the input text is part of what is tested.
 */
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/cache/changed_file_rows.hpp"
#include "infrastructure/cache/project_rows.hpp"
#include "infrastructure/cache/pull_request_rows.hpp"
#include "tests/infrastructure/cache/read_outcome.hpp"

namespace brinkel::cache::testing {
namespace {

// The values sit at edges: the id is the largest 32-bit unsigned number, the time is negative, and
// the title and description hold a tab and a line break that must be escaped. `merge_commit_id` is
// left empty so that one optional member is written as `null`.
PullRequestRec full_pull_request()
{
    return {
        .id = 4294967295,
        .title = "Fix\tlogin",
        .description = "Line one\nline two",
        .author = "Ada",
        .source_branch = "feature/x",
        .target_branch = "main",
        .status = PrStatus::completed,
        .reviewers = {{"r1", "Bo", ReviewerVote::waiting_for_author, true}, {"r2", "Cy", ReviewerVote::no_vote, false}},
        .build_status = PrBuildStatus::in_progress,
        .created_at_ms = -1,
        .repo_id = "repo-1",
        .repository_name = "web",
        .project = "Proj",
        .web_url = "https://pr",
        .is_draft = true,
        .source_commit_id = "abc",
        .merge_status = PrMergeStatus::rejected_by_policy,
        .merge_commit_id = std::nullopt,
    };
}

// The fourteen keys an old row carries, before the five later ones.
constexpr char const* old_row_prefix =
    R"({"id":5,"title":"t","author":"a","source_branch":"s","target_branch":"m","status":"active","reviewers":[],)"
    R"("build_status":"none","created_at_ms":0,"repo_id":"r","project":"p","web_url":"w")";

// `more` must begin with a comma, because the prefix ends after its last member and has no closing
// brace; this function adds the brace.
std::string old_row(char const* more = "") { return std::string(old_row_prefix) + more + "}"; }

TEST(PullRequestRows, WriterGivesEveryKeyInDeclaredOrder)
{
    // The comparison is on exact text, so moving a field in the writer fails here even though an
    // object would still read back. Optional members without a value keep their key.
    EXPECT_EQ(serialize_pull_request_rec(full_pull_request()),
              R"({"id":4294967295,"title":"Fix\tlogin","description":"Line one\nline two","author":"Ada",)"
              R"("source_branch":"feature/x","target_branch":"main","status":"completed",)"
              R"("reviewers":[{"id":"r1","display_name":"Bo","vote":"waiting_for_author","is_required":true},)"
              R"({"id":"r2","display_name":"Cy","vote":"no_vote","is_required":false}],)"
              R"("build_status":"in_progress","created_at_ms":-1,"repo_id":"repo-1","repository_name":"web",)"
              R"("project":"Proj","web_url":"https://pr","is_draft":true,"source_commit_id":"abc",)"
              R"("merge_status":"rejected_by_policy","merge_commit_id":null})");
}

TEST(PullRequestRows, RowsReadBackAsWritten)
{
    auto detail = read_pull_request_rec(serialize_pull_request_rec(full_pull_request()));
    ASSERT_TRUE(detail) << detail.error().display();
    EXPECT_EQ(*detail, full_pull_request());

    // A record with nothing set must survive the trip too, next to a full one in the same list.
    PullRequestRec bare;
    auto list = read_pull_request_rec_list(serialize_pull_request_rec_list({full_pull_request(), bare}));
    ASSERT_TRUE(list) << list.error().display();
    EXPECT_EQ(*list, (std::vector{full_pull_request(), bare}));
    auto empty = read_pull_request_rec_list("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(PullRequestRows, AnOldRowReadsWithTheLaterKeysDefaulted)
{
    // `isDraft` is not a key of the row: it is skipped, and is_draft keeps its default.
    for (auto const& text : {old_row(), old_row(R"(,"isDraft":true,"description":null)")}) {
        SCOPED_TRACE(text);
        auto row = read_pull_request_rec(text);
        ASSERT_TRUE(row) << row.error().display();
        EXPECT_FALSE(row->description.has_value());
        EXPECT_EQ(row->repository_name, "");
        EXPECT_FALSE(row->is_draft);
        EXPECT_FALSE(row->source_commit_id.has_value());
        EXPECT_EQ(row->merge_status, PrMergeStatus::not_set);
        EXPECT_FALSE(row->merge_commit_id.has_value());
    }

    // These 14 elements stop after `web_url`, so the last four of the 18 fields take their
    // defaults. `repository_name` has to be present here, since a later element can only be
    // reached by filling the places before it. The status uses the object form of a variant, one
    // key with a `null` value.
    auto array = read_pull_request_rec(R"([5,"t",null,"a","s","m",{"abandoned":null},[],"failed",0,"r","web","p","w"])");
    ASSERT_TRUE(array) << array.error().display();
    EXPECT_EQ(array->status, PrStatus::abandoned);
    EXPECT_EQ(array->build_status, PrBuildStatus::failed);
    EXPECT_EQ(array->repository_name, "web");
    EXPECT_EQ(array->merge_status, PrMergeStatus::not_set);
}

TEST(PullRequestRows, FailuresNameWhatIsWrongAndWhere)
{
    // Pairs of `std::string` are used instead of `OutcomeCase`, whose raw pointers would dangle on
    // the temporaries that `old_row` returns. The prefix is 187 characters long, so
    // `,"is_draft":null` ends at 187 + 16 = 203; editing the prefix shifts the columns of the rows
    // built from it. A default covers an absent key but not `null`. The repeated `reviewers` fails
    // right after the key, at 199, before its value is looked at. `[5,"t"]` stops at index 2:
    // `description` may be absent from an object, but not from an array that ends there.
    std::string const cases[][2] = {
        {old_row(R"(,"is_draft":null)"), "invalid type: null, expected a boolean at line 1 column 203"},
        {old_row(R"(,"repository_name":null)"), "invalid type: null, expected a string at line 1 column 210"},
        {old_row(R"(,"merge_status":"Queued")"),
         "unknown variant `Queued`, expected one of `not_set`, `queued`, `conflicts`, `succeeded`, `rejected_by_policy`, `failure` at line 1 column 211"},
        {old_row(R"(,"reviewers":null)"), "duplicate field `reviewers` at line 1 column 199"},
        {R"({"id":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 16"},
        {R"({"id":7.0})", "invalid type: floating point `7.0`, expected u32 at line 1 column 9"},
        {R"({"id":1,"status":"Active"})",
         "unknown variant `Active`, expected one of `active`, `completed`, `abandoned` at line 1 column 25"},
        {R"({"id":1,"created_at_ms":1e3})", "invalid type: floating point `1000.0`, expected i64 at line 1 column 27"},
        {R"({"id":1,"reviewers":null})", "invalid type: null, expected a sequence at line 1 column 24"},
        {R"({"id":1,"reviewers":[{"id":"r","display_name":"d","vote":10,"is_required":true}]})",
         "expected value at line 1 column 58"},
        {R"({"id":1,"reviewers":[{"id":"r","display_name":"d","vote":"no_vote"}]})",
         "missing field `is_required` at line 1 column 67"},
        {R"({"id":1,"reviewers":[["r","d","approved"]]})",
         "invalid length 3, expected struct ReviewerRec with 4 elements at line 1 column 41"},
        {std::string(old_row_prefix).substr(0, std::string(old_row_prefix).find(R"(,"web_url")")) + "}",
         "missing field `web_url` at line 1 column 174"},
        {R"([5,"t"])", "invalid length 2, expected struct PullRequestRec with 18 elements at line 1 column 7"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(outcome<&read_pull_request_rec>(row[0]), row[1]);
    }
}

// The failure names the first required field the array lacks, not the count of elements:
// with eleven elements `repository_name` (index 11) takes its default, and `project`
// (index 12) is the one missing.
TEST(PullRequestRows, ShortArrayNamesTheFirstRequiredFieldItLacks)
{
    // The array's closing bracket is the 49th character, which is where the missing element is
    // noticed.
    EXPECT_EQ(outcome<&read_pull_request_rec>(R"([5,"t",null,"a","s","m","active",[],"none",0,"r"])"),
              "invalid length 12, expected struct PullRequestRec with 18 elements at line 1 column 49");
}

TEST(PullRequestRows, OneBadRowFailsTheWholeList)
{
    // The first row is valid on its own, so the failure comes from the second, whose `null` is no
    // variant. Nothing of the first row is handed back.
    auto list = read_pull_request_rec_list("[" + old_row() + "," + old_row(R"(,"merge_status":null)") + "]");
    ASSERT_FALSE(list);
    // `text` is the message alone; the position appears only in `display()`.
    EXPECT_EQ(list.error().text, "expected value");
}

TEST(ChangedFileRows, WriterAndReaderAgree)
{
    // The line counts are 10 and 0 in one file and 0 and 4 in the other, so swapping added and
    // deleted lines cannot go unnoticed. `delete_` has its underscore because `delete` is a C++
    // keyword; the stored text has none.
    ChangedFileSetRec const set{
        .iteration_id = 3,
        .files = {{"/src/a.cpp", FileChangeType::rename, 10, 0}, {"/b \u00e9.txt", FileChangeType::delete_, 0, 4}},
    };
    auto text = serialize_changed_file_set_rec(set);
    EXPECT_EQ(text, "{\"iteration_id\":3,\"files\":[{\"path\":\"/src/a.cpp\",\"change_type\":\"rename\",\"added_lines\":10,"
                    "\"deleted_lines\":0},{\"path\":\"/b \u00e9.txt\",\"change_type\":\"delete\",\"added_lines\":0,"
                    "\"deleted_lines\":4}]}");
    auto back = read_changed_file_set_rec(text);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(*back, set);

    // Variant names are matched with their case, so `Edit` is refused where `edit` is listed. A
    // file given as an array needs all four elements.
    OutcomeCase const cases[] = {
        {R"({"iteration_id":1,"files":[{"path":"a","change_type":"Edit","added_lines":0,"deleted_lines":0}]})",
         "unknown variant `Edit`, expected one of `add`, `edit`, `delete`, `rename` at line 1 column 59"},
        {R"({"iteration_id":1,"files":[["a","edit",0]]})",
         "invalid length 3, expected struct ChangedFileRec with 4 elements at line 1 column 41"},
        {R"({"files":[]})", "missing field `iteration_id` at line 1 column 12"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(outcome<&read_changed_file_set_rec>(row.input), row.expected);
    }
}

TEST(ProjectRows, WriterAndReaderAgree)
{
    std::vector<ProjectRec> const projects{{"p-1", "Web", "contoso"}, {"p-2", "Api", "contoso"}};
    auto text = serialize_project_rec_list(projects);
    // The list is a bare array of rows, with no wrapping object and no spaces.
    EXPECT_EQ(text, R"([{"id":"p-1","name":"Web","org_name":"contoso"},{"id":"p-2","name":"Api","org_name":"contoso"}])");
    auto back = read_project_rec_list(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, projects);
    // No project field has a default here: a missing `org_name` fails in the object form at the
    // closing brace and in the array form at the closing bracket.
    EXPECT_EQ(outcome<&read_project_rec>(R"({"id":"p","name":"n"})"), "missing field `org_name` at line 1 column 21");
    EXPECT_EQ(outcome<&read_project_rec>(R"(["p","n"])"), "invalid length 2, expected struct ProjectRec with 3 elements at line 1 column 9");
}

} // namespace
} // namespace brinkel::cache::testing
