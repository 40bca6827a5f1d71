/*
 * Holds the command catalogue to a table written out here: names, argument keys and the shell
 * values each command takes, compared row by row in order. The same table then checks the JSON
 * form of the catalogue, whose payload types are also walked to see that the records they name are
 * listed. Another test compares the committed JSON file with what the program writes now. Adding,
 * moving or changing a command therefore means editing the table here and regenerating that file.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lib/command_catalog.hpp"

namespace brinkel {
namespace {

// One row of the contract. The keys are separated by single spaces and an empty string means no
// arguments. The shell text is read only for the capital letters W, A, S and P before any bracket,
// so "none" asks for nothing and a note in brackets is ignored.
struct ExpectedCommand {
    char const* name;
    char const* keys;  // in reading order
    char const* shell; // S AppState, P PollingState, A application handle, W calling window
};

// The commands the front end may call, as the front end's contract lists them.
constexpr ExpectedCommand expected_commands[] = {
        {"get_settings", "", "S"},
        {"set_personalization", "personalization", "S, A"},
        {"get_cache_status", "", "S"},
        {"set_cache_enabled", "enabled", "S"},
        {"clear_cache", "org", "S"},
        {"set_poll_interval", "seconds", "S, P"},
        {"set_watch_target_prefs", "targets", "S, P"},
        {"app_info", "", "none"},
        {"get_account", "", "S"},
        {"login_with_pat", "org pat", "S"},
        {"start_pkce_login", "tenant", "S"},
        {"cancel_pkce_login", "", "S"},
        {"logout", "org", "S"},
        {"list_organizations", "", "S"},
        {"list_projects", "org", "S"},
        {"get_workspace_selection", "", "S"},
        {"set_workspace_selection", "selection", "S"},
        {"list_pull_requests", "org project filter", "S"},
        {"refresh_pull_requests", "org project filter", "S"},
        {"get_pr_sidebar_summary", "org project", "S"},
        {"get_pull_request", "org repoId prId", "S"},
        {"get_pull_request_fresh", "org repoId prId", "S"},
        {"get_pull_request_files", "org repoId prId", "S"},
        {"get_pull_request_diff", "org repoId prId path", "S"},
        {"list_pr_threads", "org repoId prId", "S"},
        {"comment_pull_request", "org repoId prId content", "S"},
        {"reply_pr_thread", "org repoId prId threadId parentCommentId content", "S"},
        {"vote_pull_request", "org repoId prId vote", "S"},
        {"get_pr_completion_readiness", "org project repoId prId expectedSourceCommitId", "S"},
        {"complete_pull_request", "org repoId prId options", "S"},
        {"get_pr_review_progress", "org project repoId prId iterationId", "S"},
        {"set_pr_review_progress", "org project repoId prId iterationId viewedPaths", "S"},
        {"prepare_pr_batch_approval", "accountId org project targets", "S"},
        {"approve_pr_batch_item", "sessionId repoId prId", "S"},
        {"inspect_pr_batch_item", "sessionId repoId prId", "S"},
        {"close_pr_batch_approval", "sessionId", "S"},
        {"get_comment_presets", "", "S"},
        {"set_comment_presets", "presets", "S"},
        {"list_pipelines", "org project", "S"},
        {"list_pipeline_runs", "org project pipelineId", "S"},
        {"list_builds", "org project branch", "S"},
        {"get_build_timeline", "org project buildId", "S"},
        {"get_failure_log_preview", "org project buildId recordId", "S (taken after the JSON keys)"},
        {"requeue_build", "org project buildId", "S"},
        {"delete_build", "org project buildId", "S"},
        {"set_watch_targets", "targets org project branch", "P"},
        {"open_external", "url", "none"},
        {"list_work_items", "scope assignmentScope", "S"},
        {"refresh_work_items", "scope assignmentScope", "S"},
        {"get_work_item", "scope id", "S"},
        {"list_work_item_comments", "scope id continuationToken", "S"},
        {"add_work_item_comment", "scope id input", "S"},
        {"list_work_item_updates", "scope id skip", "S"},
        {"list_work_item_links", "scope sourceId sourceRevision offset", "S"},
        {"update_work_item_state", "scope id input", "S"},
        {"resolve_work_item_relation", "scope relation", "S"},
        {"preview_work_item_relation", "scope relation", "S"},
        {"open_work_item_relation", "scope relation", "W, S"},
        {"open_confirmed_work_item_link", "url", "SW"},
        {"open_work_item_web", "scope id", "W, S"},
        {"list_repositories", "scope", "S"},
        {"get_repository_detail", "scope repoId", "S"},
        {"list_repository_branches", "scope repoId", "S"},
        {"list_repository_pull_requests", "scope repoId filter", "S"},
        {"get_repository_pins", "scope", "S"},
        {"set_repository_pin", "scope repoId pinned", "S"},
        {"open_repository_web", "scope repoId", "W, S"},
        {"copy_repository_clone_url", "scope repoId", "W, S"},
        {"prepare_pr_creation", "target", "W, S"},
        {"retry_pr_creation_preparation", "scope attemptId", "W, S"},
        {"search_pr_creation_branches", "scope repoId search cursor", "W, S"},
        {"create_pull_request", "scope input", "W, S"},
        {"inspect_pr_creation", "scope lookup", "W, S"},
        {"get_tray_snapshot", "", "S"},
        {"set_tray_workspace", "org project", "S"},
        {"get_badge_count", "", "S"},
        {"open_main_window", "prId repoId project", "A"},
        {"check_for_updates", "", "A, S"},
        {"install_update", "updateId", "A, S"},
        {"quit_app", "", "A"},
};

// Turns the flags of a row into letters in the fixed order W, A, S, P, the order expected_letters
// also uses, so that the two strings can be compared directly.
std::string shell_letters(ShellValue values)
{
    std::vector<std::string> letters;
    if (has_shell_value(values, ShellValue::window)) letters.push_back("W");
    if (has_shell_value(values, ShellValue::app_handle)) letters.push_back("A");
    if (has_shell_value(values, ShellValue::app_state)) letters.push_back("S");
    if (has_shell_value(values, ShellValue::polling_state)) letters.push_back("P");
    std::string out;
    for (auto const& letter : letters)
        out += letter;
    return out;
}

// Brings the loosely written shell text into the same fixed order by asking for each of the four
// letters in turn. "S, A" becomes "AS", and both "W, S" and "SW" become "WS". Without a bracket,
// find gives npos and substr keeps the whole text.
std::string expected_letters(std::string shell)
{
    std::string out;
    for (char letter : std::string("WASP"))
        if (shell.substr(0, shell.find('(')).find(letter) != std::string::npos)
            out += letter;
    return out;
}

// Rows are compared by position, so a command moved within the catalogue fails here even when its
// content is unchanged.
TEST(CommandCatalog, ListsEveryCommandWithItsKeysInReadingOrder)
{
    auto catalog = command_catalog();
    // Must stop the test on a mismatch, since the loop uses the catalogue's index on the table as
    // well.
    ASSERT_EQ(catalog.size(), std::size(expected_commands));
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        auto const& expected = expected_commands[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(catalog[i].name, expected.name);
        // Joined with single spaces to match the table: the keys org and project give "org
        // project", and no keys give "". Order and repeats count in the comparison.
        std::string keys;
        for (auto key : catalog[i].keys)
            keys += (keys.empty() ? "" : " ") + std::string(key);
        EXPECT_EQ(keys, expected.keys);
        EXPECT_EQ(shell_letters(catalog[i].shell_values), expected_letters(expected.shell));
    }
}

// Answered on the thread that took the call, beside commands that run on the loop's state:
// only a command that reads nothing of the program may be.
TEST(CommandCatalog, OnlyAppInfoIsAnsweredAtOnce)
{
    // The equality works both ways: app_info has to be marked, and every other row has to be
    // unmarked.
    for (auto const& row : command_catalog())
        EXPECT_EQ(row.answers_at_once, row.name == "app_info") << row.name;
}

TEST(CommandCatalog, FindsNamesExactly)
{
    EXPECT_NE(find_command_row("list_pull_requests"), nullptr);
    // Near misses of a real name: another case, a letter short, a letter too many, nothing at all,
    // and a trailing space. Each would be found by a lookup that folds case, trims or matches
    // prefixes.
    for (char const* name : {"List_pull_requests", "list_pull_request", "list_pull_requestss", "", "list_pull_requests "})
        EXPECT_EQ(find_command_row(name), nullptr) << name;
}

// The front end's tests read the committed copy; a row changed without regenerating it
// would let them pass against an old contract.
TEST(CommandCatalog, CommittedJsonIsWhatTheProgramWrites)
{
    // The path is relative, so the test has to run from the directory that holds web/. Binary mode
    // keeps line endings as they are, because the comparison is byte for byte.
    std::ifstream file("web/src/api/command-catalog.json", std::ios::binary);
    ASSERT_TRUE(file) << "web/src/api/command-catalog.json is missing";
    std::ostringstream committed;
    committed << file.rdbuf();
    EXPECT_EQ(committed.str(), command_catalog_json())
        << "regenerate it: build/dev/src/lib/brinkel_command_catalog web/src/api/command-catalog.json";
}

TEST(CommandCatalog, JsonListsEveryRowWithItsKeysAndRecords)
{
    // Parsed back rather than compared as text, so this test depends on the content and not on the
    // layout of the JSON.
    auto const written = nlohmann::json::parse(command_catalog_json());
    auto const& commands = written.at("commands");
    ASSERT_EQ(commands.size(), std::size(expected_commands));
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(expected_commands[i].name);
        EXPECT_EQ(commands[i].at("name"), expected_commands[i].name);
        std::string keys;
        for (auto const& key : commands[i].at("args"))
            keys += (keys.empty() ? "" : " ") + key.get<std::string>();
        EXPECT_EQ(keys, expected_commands[i].keys);
    }
    // Every record a payload names is listed, so the front end can follow nested records.
    auto const& records = written.at("records");
    // Types still to be looked at. The pointers lead into `written`, which stays unchanged until
    // the end of the test.
    std::vector<nlohmann::json const*> pending;
    for (auto const& command : commands)
        pending.push_back(&command.at("payload"));
    // The fields of every listed record are queued from the start. Meeting a record name later
    // needs only a lookup and no descent, so records that refer to each other cannot make the walk
    // run forever.
    for (auto const& [name, fields] : records.items())
        for (auto const& field : fields)
            pending.push_back(&field.at("type"));
    while (!pending.empty()) {
        nlohmann::json const& type = *pending.back();
        pending.pop_back();
        // A plain word such as "string" names no record and ends this branch.
        if (!type.is_object())
            continue;
        // The key tells the kind of type. For {"optional":{"list":{"record":"X"}}} the first pass
        // queues the list, the second queues the record, and the third checks that X is listed.
        for (auto const& [word, inner] : type.items()) {
            if (word == "record") {
                ASSERT_TRUE(records.contains(inner)) << inner;
            } else if (word == "union") {
                // Variants name their records directly, so they are checked here and not queued.
                for (auto const& variant : inner.at("variants"))
                    ASSERT_TRUE(records.contains(variant.at("record"))) << variant;
            } else if (word != "enum") {
                // Other words, such as "optional" and "list", wrap a single inner type that still
                // has to be followed. An enum holds only its words and is skipped.
                pending.push_back(&inner);
            }
        }
    }
}

} // namespace
} // namespace brinkel
