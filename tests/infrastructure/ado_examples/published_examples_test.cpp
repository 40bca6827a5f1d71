// Microsoft's published answers of the routes the program calls, each read through that
// route's reader and mapper: what the service really sends must read. The answers lie
// beside the clone (CI has them there); without them the check skips with a note.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "infrastructure/ado/account_records.hpp"
#include "infrastructure/ado/iteration_records.hpp"
#include "infrastructure/ado/profile_records.hpp"
#include "infrastructure/ado/pull_request_records.hpp"
#include "infrastructure/ado/pull_requests/pr_mapping.hpp"
#include "infrastructure/ado/pull_requests/pr_thread_mapping.hpp"
#include "infrastructure/ado/repositories/pr_creation_answers.hpp"
#include "infrastructure/ado/repositories/repository_mapping.hpp"
#include "infrastructure/ado/repository_records.hpp"
#include "infrastructure/ado/thread_records.hpp"
#include "infrastructure/ado/work_item_records.hpp"
#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"
#include "infrastructure/ado/work_item_repo/work_item_mapping.hpp"
#include "support/json/parse_response_body.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::ado {
namespace {

namespace fs = std::filesystem;

// The environment variable wins when it is set and not empty; an empty one counts as unset.
// Otherwise the folder is the macro BRINKEL_PUBLISHED_EXAMPLES, which the build has to define, as
// nothing here does.
fs::path examples_root()
{
    // A work tree that does not sit beside the shared folder names it.
    if (char const* named = std::getenv("BRINKEL_ADO_EXAMPLES"); named != nullptr && *named != '\0')
        return named;
    return BRINKEL_PUBLISHED_EXAMPLES;
}

// Empty when the answer read and mapped, else what went wrong.
using Reader = std::function<std::string(std::string const& body)>;

// Turns a mapper of one record type into a Reader of plain text, so rows with different record
// types fit into one table. R is named by the caller and Map is deduced; the mapper is copied into
// the lambda, because the Reader outlives this call.
template <class R, class Map>
Reader reads_as(Map map)
{
    return [map](std::string const& body) -> std::string {
        // A body that does not parse ends here with the error's text, and the mapper is not
        // called. The text becomes the result, so the failing expectation prints the reason.
        auto record = json::parse_response_body<R>(body);
        if (!record)
            return app_error_message(record.error());
        return map(*record);
    };
}

// A made-up scope shared by the mappers that need one. Checks that need the answer's own project
// copy it and overwrite project_id; the shared one stays const, so no row can change it for the
// next.
RepositoryScopeDto const scope{"account", "org-id", "fabrikam", "project-id"};

// The item must give a summary, and only that decides the result. The HTML cleaning runs
// afterwards on the same item's description with its output dropped, so a real description at
// least passes through it once.
std::string summary_of(RawWorkItem const& item)
{
    auto const summary = work_item_summary_from_raw(item, {}, scope);
    if (!summary)
        return app_error_message(summary.error());
    (void)sanitize_work_item_html(work_item_field_text(item.fields, "System.Description"));
    return {};
}

// Each update must give both a message and a date that can be written out again. The first one
// that does not ends the check; a list without updates passes.
std::string update_messages(ValueList<RawUpdate> const& updates)
{
    for (auto const& update : updates.value) {
        if (work_item_update_message(update.fields).empty() || format_rfc3339_utc(update.revised_date).empty())
            return "an update without a message";
    }
    return {};
}

// Maps one comment and hands back the error's text, or an empty string when it mapped. It serves
// the create route directly and cleaned_comments for each comment of a page.
std::string cleaned_comment(RawComment const& comment)
{
    auto const mapped = work_item_comment_from_raw(comment);
    return mapped ? std::string() : app_error_message(mapped.error());
}

// Stops at the first comment that fails and passes its text on, so one message stands for the
// page. A page without comments passes.
std::string cleaned_comments(RawComments const& page)
{
    for (auto const& comment : page.comments) {
        if (auto failure = cleaned_comment(comment); !failure.empty())
            return failure;
    }
    return {};
}

// The mapper returns a pull request and no error, so there is nothing to test on its result. The
// row fails when the body cannot be read or the mapper throws.
std::string pull_requests(PullRequestListResponse const& list)
{
    for (auto const& entry : list.value)
        (void)pull_request_from_entry("fabrikam", entry);
    return {};
}

// Maps the entries as one list would be mapped; a refused entry is named by its id in the failure
// text.
std::string repositories(List const& list)
{
    // Declared outside the loop, so the mapper gets the same set for all entries of one answer. A
    // set made anew for each entry would hide what earlier ones left in it.
    std::unordered_set<std::string> seen;
    for (auto const& entry : list.value) {
        RepositoryScopeDto own = scope;
        // The published projects are not the one in the shared scope, so the copy takes the
        // entry's own project id. With the shared "project-id" the scope and the entry would
        // disagree.
        own.project_id = entry.project.id;
        if (!map_repository_entry(entry, own, seen))
            return "repository " + entry.id + " refused";
    }
    return {};
}

// Every entry has to map to a branch; the first refusal ends the check with the branch's name. An
// empty list passes.
std::string branches(BranchList const& list)
{
    for (auto const& entry : list.value) {
        if (!map_branch_entry(entry, std::nullopt))
            return "branch " + entry.name + " refused";
    }
    return {};
}

// For routes where reading the record is the whole check. The auto parameter makes this a
// template, so the table names the instance it wants, as in read_only<ProfileResponse>, to have a
// function it can pass to reads_as.
std::string read_only(auto const&) { return {}; }

// The creation's answers are read as value trees: the parameters of the example's request
// are what the program would have sent.
using TreeReader = std::function<std::string(nlohmann::json const& parameters, nlohmann::json const& body)>;

// Takes both the project id and the repository id from the answer itself, so the mapper is asked
// for just the repository that the answer holds.
std::string repository_lookup(nlohmann::json const& parameters, nlohmann::json const& body)
{
    (void)parameters;
    RepositoryScopeDto own = scope;
    // at() throws when the answer has no project, which fails the test. value() is milder: a
    // missing id becomes an empty string and is left for the mapper to judge.
    own.project_id = body.at("project").value("id", "");
    return map_pr_creation_repository(body, own, body.value("id", ""), 1) ? "" : "repository refused";
}

// Reads the two versions from the example's request, since the answer is judged against what was
// asked for.
std::string commit_comparison(nlohmann::json const& parameters, nlohmann::json const& body)
{
    // The program names the source as the target version and the target as the base.
    std::string const source = parameters.value("targetVersion", "");
    // A parameter missing from the example becomes an empty string instead of an exception. The
    // mapper then gets the empty name, and its refusal shows as "no ahead count".
    std::string const target = parameters.value("baseVersion", "");
    return map_pr_creation_ahead_count(body, source, target) ? "" : "no ahead count";
}

// One row of the table. A row fills either reader or tree_reader; the test takes tree_reader when
// it is set, so those rows pass nullptr as reader. A row with neither would throw when the empty
// function is called.
struct Route {
    // Used only in the trace of a failure; no request is made from it. The view points at a string
    // literal, so nothing has to own the text.
    std::string_view route; // as the program sends it
    // Paths relative to examples_root(). Each file must exist once the folder itself does, or the
    // test fails.
    std::vector<std::string_view> examples; // under the examples folder
    Reader reader;
    TreeReader tree_reader = nullptr; // instead of the reader, for answers read as value trees
};

// Built on the first call and kept for the rest of the run, so the reference stays valid. A new
// row is checked without any change to the test, which walks the whole table.
std::vector<Route> const& routes()
{
    static std::vector<Route> const table{
        {"GET profile/profiles/me", {"profile/7.1/httpExamples/profiles/GET__profile_profiles_me.json"},
         reads_as<ProfileResponse>(read_only<ProfileResponse>)},
        {"GET accounts?memberId=",
         {"account/7.1/httpExamples/accounts/GET__Accounts_memberId-_userId_.json",
          "account/7.1/httpExamples/accounts/GET__Accounts_ownerId-_userId_.json"},
         reads_as<AccountListResponse>(read_only<AccountListResponse>)},
        {"GET {org}/_apis/projects", {"core/7.1/httpExamples/projects/GET__projects.json"},
         reads_as<ProjectListResponse>(read_only<ProjectListResponse>)},
        {"GET {org}/{project}/_apis/git/repositories", {"git/7.1/httpExamples/repositories/GET__git_repositories.json"},
         reads_as<List>(repositories)},
        {"GET {org}/{project}/_apis/git/repositories/{id}/refs?filter=heads/",
         {"git/7.1/httpExamples/refs/GET__git_repositories__repositoryId__refs_heads.json",
          "git/7.1/httpExamples/refs/GET__git_repositories__repositoryId__refs_heads_contains_replacer.json"},
         reads_as<BranchList>(branches)},
        {"GET pull request lists",
         {"git/7.1/httpExamples/pullRequests/GET__git_pullRequests.json",
          "git/7.1/httpExamples/pullRequests/GET__git_repositories__repositoryId__pullRequests.json",
          "git/7.1/httpExamples/pullRequests/GET__git_repositories__repositoryId__pullRequests_status-completed.json",
          "git/7.1/httpExamples/pullRequests/GET__git_repositories__repositoryId__pullRequests_targetRefName-refs_heads_master.json"},
         reads_as<PullRequestListResponse>(pull_requests)},
        {"GET and PATCH one pull request",
         {"git/7.1/httpExamples/pullRequests/GET__git_repositories__repositoryId__pullRequests__pullRequestId_.json",
          "git/7.1/httpExamples/pullRequests/PATCH__git_repositories__repositoryId__pullRequests__pullRequestId_.json",
          "git/7.1/httpExamples/pullRequests/PATCH__git_repositories__repositoryId__pullRequests__pullRequestId_2.json",
          "git/7.1/httpExamples/pullRequests/PATCH__git_repositories__repositoryId__pullRequests__autoCompletePullRequestId_.json"},
         reads_as<PullRequestEntry>([](PullRequestEntry const& entry) {
             (void)pull_request_from_entry("fabrikam", entry);
             // The lambda's return type is deduced, so it needs a real std::string here; a bare {}
             // has no type to deduce from. The same holds for the two lambdas below.
             return std::string();
         })},
        {"GET pull request threads",
         {"git/7.1/httpExamples/pullRequestThreads/GET__git_repositories__repositoryId__pullRequests__pullRequestId__threads.json"},
         reads_as<ThreadListResponse>([](ThreadListResponse const& list) {
             (void)pr_threads_from_entries(list.value);
             // The mapped threads are dropped unchecked, so an answer whose threads were all left
             // out would pass too. What the mapping gives is tested in mapping_test.cpp.
             return std::string();
         })},
        {"PUT the user's vote",
         {"git/7.1/httpExamples/pullRequestReviewers/PUT__git_repositories__repositoryId__pullRequests__pullRequestId__reviewers__additionalReviewerId_.json",
          "git/7.1/httpExamples/pullRequestReviewers/PUT__git_repositories__repositoryId__pullRequests__pullRequestId__reviewers__initialReviewerId_.json"},
         reads_as<ReviewerEntry>(read_only<ReviewerEntry>)},
        {"GET iteration changes",
         {"git/7.1/httpExamples/pullRequestIterationChanges/GET__git_repositories__repositoryId__pullRequests__pullRequestId__iterations__iterationId__changes.json",
          "git/7.1/httpExamples/pullRequestIterationChanges/GET__git_repositories__repositoryId__pullRequests__pullRequestId__iterations__iterationId__changes__compareTo.json"},
         reads_as<ChangesResponse>([](ChangesResponse const& changes) {
             for (auto const& entry : changes.change_entries)
                 (void)changed_file_from_entry(entry);
             // What an entry maps to is not looked at; it is enough that the loop gets through all
             // entries without an exception.
             return std::string();
         })},
        {"GET {org}/{project}/_apis/wit/workitemtypes", {"wit/7.1/httpExamples/workItemTypes/GET__wit_workItemTypes.json"},
         reads_as<ValueList<TypeEntry>>(read_only<ValueList<TypeEntry>>)},
        {"GET .../workitemtypes/{type}/states", {"wit/7.1/httpExamples/workItemTypeStates/GET__workitem_type_states.json"},
         reads_as<ValueList<StateEntry>>(read_only<ValueList<StateEntry>>)},
        {"POST .../wit/wiql", {"wit/7.1/httpExamples/wiql/GET__wit_get_id_workitems.json"},
         reads_as<WiqlResult>(read_only<WiqlResult>)},
        // Read only: the example asks for four fields without System.State and
        // System.ChangedDate, which the program always asks for and the summary needs.
        {"POST .../wit/workitemsbatch", {"wit/7.1/httpExamples/workItemsBatch/POST__wit_WorkItemsBatch_ids-_ids__fields-_columns_.json"},
         reads_as<ValueList<std::optional<RawWorkItem>>>(read_only<ValueList<std::optional<RawWorkItem>>>)},
        {"GET .../wit/workitems/{id}", {"wit/7.1/httpExamples/workItems/GET__wit_WorkItems_id.json"},
         reads_as<RawWorkItem>(summary_of)},
        {"PATCH .../wit/workitems/{id}",
         {"wit/7.1/httpExamples/workItems/PATCH__wit_workitems__bug1Id_.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__bug1Id_2.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_3.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_4.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_5.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_6.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_7.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_8.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_9.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_10.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_11.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_12.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_13.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_14.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId__bypassRules-true.json",
          "wit/7.1/httpExamples/workItems/PATCH__wit_workitems__taskId_validate_only.json"},
         reads_as<RawWorkItem>(summary_of)},
        {"GET .../wit/workItems/{id}/updates",
         {"wit/7.1/httpExamples/updates/GET__list_of_workitem_updates.json",
          "wit/7.1/httpExamples/updates/GET__list_of_workitem_updates_paged.json",
          "wit/7.1/httpExamples/updates/GET__list_of_workitem_updates_projectscope.json"},
         reads_as<ValueList<RawUpdate>>(update_messages)},
        {"GET {org}/{project}/_apis/git/repositories/{id}",
         {"git/7.1/httpExamples/repositories/GET__git_repositories__repositoryId_.json"}, nullptr, repository_lookup},
        {"GET .../git/repositories/{id}/diffs/commits",
         {"git/7.1/httpExamples/commitDiffs/GET__git_repositories__repositoryId__diffs_commits_baseVersionType-_baseVersionType_.json"},
         nullptr, commit_comparison},
        {"GET .../wit/workItems/{id}/comments",
         {"wit/7.1/httpExamples/comments/GET__wit_workitems__issueId__comments_1.json",
          "wit/7.1/httpExamples/comments/GET__wit_workitems__issueId__comments_2.json",
          "wit/7.1/httpExamples/comments/GET__wit_workitems__issueId__comments_3.json"},
         reads_as<RawComments>(cleaned_comments)},
        {"POST .../wit/workItems/{id}/comments", {"wit/7.1/httpExamples/comments/POST__wit_workitems__taskId__comments_create.json"},
         reads_as<RawComment>(cleaned_comment)},
    };
    return table;
}

// What the test needs from one example file: the request's parameters, used by the tree readers,
// and the answer to read.
struct Example {
    nlohmann::json parameters;
    nlohmann::json body; // of the success answer
};

// Gives the first success answer that has a body, or nothing when the file is no JSON object, has
// no "responses" or holds no such answer.
std::optional<Example> read_example(fs::path const& file)
{
    // A file that cannot be opened is not reported here. It leaves the text empty, which does not
    // parse, so it ends as nothing as well.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The null pointer means no parser callback and false turns exceptions off. Broken JSON then
    // gives a discarded value, which is_object() below turns away.
    auto const example = nlohmann::json::parse(text.str(), nullptr, false);
    // This check must come first: on a const value, operator[] may only be used with a key that
    // exists, and value() below needs an object.
    if (!example.is_object() || !example.contains("responses"))
        return std::nullopt;
    // The statuses are text keys and come in sorted order. With a "200" without a body and a "201"
    // with one, the first is passed over and the 201's body is returned.
    for (auto const& [status, response] : example["responses"].items()) {
        if (status.starts_with('2') && response.contains("body"))
            return Example{example.value("parameters", nlohmann::json::object()), response["body"]};
    }
    return std::nullopt;
}

TEST(PublishedExamples, EveryAnswerOfACalledRouteReads)
{
    fs::path const root = examples_root();
    // A missing folder skips the test, while a missing file inside an existing folder fails it
    // further down. A checkout without the examples stays green, yet a wrong path in the table is
    // still noticed.
    if (!fs::is_directory(root)) {
        std::cout << "published examples not found at " << root.string() << ": check skipped\n";
        GTEST_SKIP() << "no published examples at " << root.string();
    }
    std::size_t read = 0;
    for (auto const& route : routes()) {
        for (std::string_view const example : route.examples) {
            // Names the route and the file in any failure of this round. The trace ends with the
            // loop body, so it has to be set before the first assertion.
            SCOPED_TRACE(std::string(route.route) + ": " + std::string(example));
            fs::path const file = root / example;
            // The assertions leave the whole test, not just this round, so one missing or unusable
            // file also ends the check of the rows after it. The expectation below lets the loop
            // go on.
            ASSERT_TRUE(fs::exists(file)) << "the table names an example that is not there";
            auto const read_back = read_example(file);
            ASSERT_TRUE(read_back) << "no success answer with a body";
            // Success is the empty string, so a failure prints the reader's own message. The body
            // is turned back into text for the plain readers, which take it through the same
            // parser as an answer; the tree readers get the value as it is.
            EXPECT_EQ(route.tree_reader ? route.tree_reader(read_back->parameters, read_back->body)
                                        : route.reader(read_back->body.dump()),
                      "");
            ++read;
        }
    }
    std::cout << read << " published answers read\n";
}

} // namespace
} // namespace brinkel::ado
