/*
 * Pins how command arguments are read from JSON into typed records, and the exact wording of
 * refusals. An argument type stands for one list of keys; outcome and read_ok run the same reader
 * but hand back the error text or the values. Two tables carry most of the work: one pairs faulty
 * arguments with the expected text, the other takes a valid object per command and spoils it key
 * by key to prove the reading order. The remaining tests cover bytes payloads, optional keys,
 * duplicates, positional records, enumeration words, defaults and tagged lookups.
 */
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "application/commands/args/app_command_args.hpp"
#include "application/commands/args/common_command_args.hpp"
#include "application/commands/args/pipeline_command_args.hpp"
#include "application/commands/args/pr_creation_command_args.hpp"
#include "application/commands/args/pull_request_command_args.hpp"
#include "application/commands/args/repository_command_args.hpp"
#include "application/commands/args/work_item_command_args.hpp"
#include "support/json/value_tree.hpp"

namespace brinkel {
namespace {

using Reader = std::string (*)(std::string_view command, nlohmann::json const& arguments);

// Has the same signature whatever Args is, so its address fits a Reader and rows for different
// argument types can share one table. A successful read gives the word ok and drops the values; a
// failed one gives the full error text.
template <class Args>
std::string outcome(std::string_view command, nlohmann::json const& arguments)
{
    auto read = read_command_args<Args>(CommandArgs(std::string(command), arguments));
    // A refusal begins with "invalid args", so ok cannot be mistaken for one, and a row that
    // expects a failure also fails when the read succeeds.
    return read ? std::string("ok") : read.error().text;
}

// Reads arguments that must be accepted and hands back the record for field checks. The text goes
// through nlohmann::json::parse, which throws on malformed JSON. It would turn integers beyond 64
// bits into floating points, so the rows with such numbers use json::parse_value_tree instead.
template <class Args>
Args read_ok(std::string_view command, std::string_view arguments)
{
    auto read = read_command_args<Args>(CommandArgs(std::string(command), nlohmann::json::parse(arguments)));
    // EXPECT and not ASSERT, because a fatal check can only be used in a function returning void.
    // The streamed part is evaluated only when the check fails, so error() is not called on a
    // successful read.
    EXPECT_TRUE(read) << read.error().text;
    // Args{} avoids dereferencing a missing value, so Args must be default-constructible. After a
    // failed read the test goes on with an empty record and may report more failures; the one
    // above names the cause.
    return read ? *read : Args{};
}

// A complete, valid scope as JSON text, with its keys in the order the positional form uses. Rows
// splice it in when the fault lies elsewhere, so that the scope itself reads and the later
// argument is reached.
constexpr char const* scope = R"({"accountId":"a","orgId":"o","orgName":"n","projectId":"p"})";

// Wraps members in an object that starts with the valid scope: a rest of "id":1 gives
// {"scope":{...},"id":1}. Pass the bare members, with neither outer braces nor a leading comma, as
// the comma is added here when rest is not empty.
std::string with_scope(std::string_view rest)
{
    return std::string(R"({"scope":)") + scope + (rest.empty() ? "" : ",") + std::string(rest) + "}";
}

// How every refusal of an argument begins.
std::string failure_prefix(std::string_view command, std::string_view key)
{
    // Both parameters are string views, so swapped arguments would compile: the command comes
    // first here although the text names the key first. The text ends in a colon and a space,
    // ready for the reason.
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
}

// One refused call. Command and argument type are paired by hand in the row, since outcome takes
// the type from its template argument and not from the command name. Some rows hold several faults
// on purpose, to fix which one is reported.
struct FailureCase {
    char const* command;
    char const* key; // the argument the text names
    std::string arguments;
    // Only the part after failure_prefix; for an absent key it names the command and the key a
    // second time.
    char const* reason;
    Reader read;
};

// Texts are compared whole, so a changed word, backquote or order of listed names breaks a row.
// Arguments are read in a fixed order and reading stops at the first failure: with targets 5 and
// org 5 only targets is named, and with prId -1 and no content at all only prId is.
TEST(CommandArgs, FailureTextsNameTheKeyAndTheCommand)
{
    // Numbers are strict: 7.0 is refused although whole, 1e3 is reported as 1000.0, and the string
    // "7" is not converted. A range fault says invalid value, a type fault invalid type:
    // 4294967296 is one above the u32 maximum, 256 one above that of u8. An unknown field is
    // reported before a missing one, as options holding only squash shows. A scope of 3 elements
    // is told that 4 are needed, while one of 5 is told that fewer were expected.
    FailureCase const cases[] = {
        // absent keys
        {"get_work_item", "scope", "{}", "command get_work_item missing required key scope", &outcome<WorkItemArgs>},
        {"list_projects", "org", "{}", "command list_projects missing required key org", &outcome<OrgArgs>},
        {"list_projects", "org", "[]", "command list_projects missing required key org", &outcome<OrgArgs>},
        {"list_projects", "org", R"({"Org":"x"})", "command list_projects missing required key org", &outcome<OrgArgs>},
        {"list_projects", "org", R"({"org":null})", "invalid type: null, expected a string", &outcome<OrgArgs>},
        // the workspace scope
        {"get_work_item", "scope", R"({"scope":{"accountId":"a","orgId":"o","orgName":"n","projectId":"p","extra":1},"id":1})",
         "unknown field `extra`, expected one of `accountId`, `orgId`, `orgName`, `projectId`", &outcome<WorkItemArgs>},
        {"get_work_item", "scope", R"({"scope":{"accountId":"a","orgId":"o","projectId":"p"},"id":1})",
         "missing field `orgName`", &outcome<WorkItemArgs>},
        {"get_work_item", "scope", R"({"scope":["a","o","n"],"id":1})",
         "invalid length 3, expected struct RepositoryScopeDto with 4 elements", &outcome<WorkItemArgs>},
        {"get_work_item", "scope", R"({"scope":["a","o","n","p","q"],"id":1})",
         "invalid length 5, expected fewer elements in array", &outcome<WorkItemArgs>},
        {"get_work_item", "scope", R"({"scope":{"projectId":1,"accountId":2},"id":1})",
         "invalid type: integer `2`, expected a string", &outcome<WorkItemArgs>},
        {"get_work_item", "scope", R"({"scope":"a/o/n/p","id":1})",
         "invalid type: string \"a/o/n/p\", expected struct RepositoryScopeDto", &outcome<WorkItemArgs>},
        // unsigned 32-bit numbers
        {"get_pull_request", "prId", R"({"org":"o","repoId":"r","prId":-1})", "invalid value: integer `-1`, expected u32", &outcome<PullRequestArgs>},
        {"get_pull_request", "prId", R"({"org":"o","repoId":"r","prId":4294967296})",
         "invalid value: integer `4294967296`, expected u32", &outcome<PullRequestArgs>},
        {"get_pull_request", "prId", R"({"org":"o","repoId":"r","prId":7.0})",
         "invalid type: floating point `7.0`, expected u32", &outcome<PullRequestArgs>},
        {"get_pull_request", "prId", R"({"org":"o","repoId":"r","prId":"7"})", "invalid type: string \"7\", expected u32", &outcome<PullRequestArgs>},
        {"open_main_window", "prId", R"({"prId":"7"})", "invalid type: string \"7\", expected u32", &outcome<OpenMainWindowArgs>},
        {"set_poll_interval", "seconds", R"({"seconds":-5})", "invalid value: integer `-5`, expected u64", &outcome<SetPollIntervalArgs>},
        // integers beyond 64 bits are named as integers; an exponent makes a floating point
        {"set_poll_interval", "seconds", R"({"seconds":18446744073709551616})",
         "invalid value: integer `18446744073709551616`, expected u64", &outcome<SetPollIntervalArgs>},
        {"set_poll_interval", "seconds", R"({"seconds":-9223372036854775809})",
         "invalid value: integer `-9223372036854775809`, expected u64", &outcome<SetPollIntervalArgs>},
        {"get_pull_request", "prId", R"({"org":"o","repoId":"r","prId":99999999999999999999})",
         "invalid value: integer `99999999999999999999`, expected u32", &outcome<PullRequestArgs>},
        {"set_poll_interval", "seconds", R"({"seconds":1e3})", "invalid type: floating point `1000.0`, expected u64", &outcome<SetPollIntervalArgs>},
        {"set_cache_enabled", "enabled", R"({"enabled":"true"})", "invalid type: string \"true\", expected a boolean", &outcome<SetCacheEnabledArgs>},
        {"set_pr_review_progress", "viewedPaths", R"({"org":"o","project":"p","repoId":"r","prId":1,"iterationId":2,"viewedPaths":["a",3]})",
         "invalid type: integer `3`, expected a string", &outcome<SetReviewProgressArgs>},
        // the first failing argument in reading order is the only one reported
        {"reply_pr_thread", "prId", R"({"org":"o","repoId":"r","prId":-1,"threadId":1,"parentCommentId":1})",
         "invalid value: integer `-1`, expected u32", &outcome<ReplyPrThreadArgs>},
        {"set_watch_targets", "targets", R"({"targets":5,"org":5})", "invalid type: integer `5`, expected a sequence", &outcome<SetWatchTargetsArgs>},
        // enumeration words
        {"list_pull_requests", "filter", R"({"org":"o","project":"p","filter":"mine"})",
         "unknown variant `mine`, expected one of `assigned_to_me`, `created_by_me`, `all_active`", &outcome<PullRequestListArgs>},
        {"list_pull_requests", "filter", R"({"org":"o","project":"p","filter":"ALL_ACTIVE"})",
         "unknown variant `ALL_ACTIVE`, expected one of `assigned_to_me`, `created_by_me`, `all_active`", &outcome<PullRequestListArgs>},
        {"list_pull_requests", "filter", R"({"org":"o","project":"p","filter":{}})",
         "invalid value: map, expected map with a single key", &outcome<PullRequestListArgs>},
        {"list_pull_requests", "filter", R"({"org":"o","project":"p","filter":5})",
         "invalid type: integer `5`, expected string or map", &outcome<PullRequestListArgs>},
        {"list_pull_requests", "filter", R"({"org":"o","project":"p","filter":{"all_active":false}})",
         "invalid type: boolean `false`, expected unit", &outcome<PullRequestListArgs>},
        {"vote_pull_request", "vote", R"({"org":"o","repoId":"r","prId":1,"vote":"approve"})",
         "unknown variant `approve`, expected one of `approved`, `approved_with_suggestions`, `waiting_for_author`, `rejected`", &outcome<VotePullRequestArgs>},
        {"list_work_items", "assignmentScope", with_scope(R"("assignmentScope":"mine")"),
         "unknown variant `mine`, expected one of `assigned_to_me`, `unassigned`, `all`", &outcome<WorkItemListArgs>},
        // completion options
        {"complete_pull_request", "options", R"({"org":"o","repoId":"r","prId":1,"options":{"expectedSourceCommitId":"c","mergeStrategy":"squash","deleteSourceBranch":true}})",
         "missing field `transitionWorkItems`", &outcome<CompletePullRequestArgs>},
        {"complete_pull_request", "options", R"({"org":"o","repoId":"r","prId":1,"options":{"expectedSourceCommitId":"c","mergeStrategy":"fast_forward","deleteSourceBranch":true,"transitionWorkItems":true}})",
         "unknown variant `fast_forward`, expected one of `no_fast_forward`, `squash`, `rebase`, `rebase_merge`", &outcome<CompletePullRequestArgs>},
        {"complete_pull_request", "options", R"({"org":"o","repoId":"r","prId":1,"options":{"expectedSourceCommitId":"c","mergeStrategy":"squash","deleteSourceBranch":1,"transitionWorkItems":true}})",
         "invalid type: integer `1`, expected a boolean", &outcome<CompletePullRequestArgs>},
        {"complete_pull_request", "options", R"({"org":"o","repoId":"r","prId":1,"options":{"squash":true}})",
         "unknown field `squash`, expected one of `expectedSourceCommitId`, `mergeStrategy`, `deleteSourceBranch`, `transitionWorkItems`", &outcome<CompletePullRequestArgs>},
        // batch targets and presets
        {"prepare_pr_batch_approval", "targets", R"({"accountId":"a","org":"o","project":"p","targets":[{"repoId":"r","prId":1},{"title":"t"}]})",
         "missing field `repoId`", &outcome<PrepareBatchApprovalArgs>},
        {"prepare_pr_batch_approval", "targets", R"({"accountId":"a","org":"o","project":"p","targets":[[5,"r"]]})",
         "invalid type: integer `5`, expected a string", &outcome<PrepareBatchApprovalArgs>},
        {"prepare_pr_batch_approval", "targets", R"({"accountId":"a","org":"o","project":"p","targets":{}})",
         "invalid type: map, expected a sequence", &outcome<PrepareBatchApprovalArgs>},
        {"set_comment_presets", "presets", R"({"presets":[{"id":"1","alias":"a","name":"n","body":"b"}]})",
         "unknown field `id`, expected one of `alias`, `name`, `body`", &outcome<SetCommentPresetsArgs>},
        {"set_comment_presets", "presets", R"({"presets":[["a","n"]]})",
         "invalid length 2, expected struct CommentPresetInputDto with 3 elements", &outcome<SetCommentPresetsArgs>},
        // work item inputs and relations
        {"add_work_item_comment", "input", with_scope(R"("id":1,"input":{"text":"a","format":"md"})"),
         "unknown field `format`, expected `text`", &outcome<AddWorkItemCommentArgs>},
        {"add_work_item_comment", "input", with_scope(R"("id":1,"input":{})"), "missing field `text`", &outcome<AddWorkItemCommentArgs>},
        {"add_work_item_comment", "input", with_scope(R"("id":1,"input":[])"),
         "invalid length 0, expected struct AddWorkItemCommentDto with 1 element", &outcome<AddWorkItemCommentArgs>},
        {"update_work_item_state", "input", with_scope(R"("id":1,"input":{"targetState":"Done"})"),
         "missing field `expectedRevision`", &outcome<UpdateWorkItemStateArgs>},
        {"update_work_item_state", "input", with_scope(R"("id":1,"input":{"expectedRevision":"3","targetState":"Done"})"),
         "invalid type: string \"3\", expected u32", &outcome<UpdateWorkItemStateArgs>},
        {"update_work_item_state", "input", with_scope(R"("id":1,"input":{"state":"Done"})"),
         "unknown field `state`, expected `expectedRevision` or `targetState`", &outcome<UpdateWorkItemStateArgs>},
        {"resolve_work_item_relation", "relation", with_scope(R"("relation":{"sourceId":1,"sourceRevision":2,"relationIndex":-1})"),
         "invalid value: integer `-1`, expected usize", &outcome<WorkItemRelationArgs>},
        {"resolve_work_item_relation", "relation", with_scope(R"("relation":{"sourceId":1,"sourceRevision":2,"relationIndex":0.5})"),
         "invalid type: floating point `0.5`, expected usize", &outcome<WorkItemRelationArgs>},
        {"resolve_work_item_relation", "relation", with_scope(R"("relation":{"sourceId":4294967296,"sourceRevision":2,"relationIndex":0})"),
         "invalid value: integer `4294967296`, expected u32", &outcome<WorkItemRelationArgs>},
        {"resolve_work_item_relation", "relation", with_scope(R"("relation":[1,2])"),
         "invalid length 2, expected struct RelationRefDto with 3 elements", &outcome<WorkItemRelationArgs>},
        // pull request creation
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":{"kind":"pending","id":"x"})"),
         "unknown variant `pending`, expected `readiness` or `attempt`", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":{"id":5,"kind":"pending"})"),
         "unknown variant `pending`, expected `readiness` or `attempt`", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":{"id":5,"kind":"attempt"})"),
         "invalid type: integer `5`, expected a string", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":{"kind":"readiness"})"), "missing field `id`", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":{"kind":"readiness","id":"x","state":"s"})"),
         "unknown field `state`, expected `id`", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":{"id":"x"})"), "missing field `kind`", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":{"kind":0,"id":"x"})"),
         "invalid type: integer `0`, expected variant identifier", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":{"kind":{"readiness":null},"id":"x"})"),
         "invalid type: map, expected variant identifier", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":["readiness"])"),
         "invalid length 0, expected struct variant PrCreationLookupDto::Readiness with 1 element", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":["attempt"])"),
         "invalid length 0, expected struct variant PrCreationLookupDto::Attempt with 1 element", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":["attempt","a","b","c"])"),
         "invalid length 3, expected 1 element in sequence", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":["attempt",1,"b"])"),
         "invalid type: integer `1`, expected a string", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":[])"), "missing field `kind`", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":[7,"x"])"),
         "invalid type: integer `7`, expected variant identifier", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":"readiness")"),
         "invalid type: string \"readiness\", expected internally tagged enum PrCreationLookupDto", &outcome<InspectPrCreationArgs>},
        {"inspect_pr_creation", "lookup", with_scope(R"("lookup":null)"),
         "invalid type: null, expected internally tagged enum PrCreationLookupDto", &outcome<InspectPrCreationArgs>},
        {"prepare_pr_creation", "target", std::string(R"({"target":{"scope":)") + scope + R"(,"repoId":"r","sourceRef":"s","targetRef":"t","title":"x"}})",
         "unknown field `title`, expected one of `scope`, `repoId`, `sourceRef`, `targetRef`", &outcome<PreparePrCreationArgs>},
        {"prepare_pr_creation", "target", R"({"target":{"scope":{"accountId":"a","orgName":"n","projectId":"p"},"repoId":"r","sourceRef":"s","targetRef":"t"}})",
         "missing field `orgId`", &outcome<PreparePrCreationArgs>},
        {"create_pull_request", "input", with_scope(R"("input":{"readinessId":"x","title":"t"})"),
         "missing field `description`", &outcome<CreatePullRequestArgs>},
        {"create_pull_request", "input", with_scope(R"("input":{"readinessId":"x","title":"t","description":"","draft":true})"),
         "unknown field `draft`, expected one of `readinessId`, `title`, `description`", &outcome<CreatePullRequestArgs>},
        // settings
        {"set_personalization", "personalization", R"({"personalization":{"theme":"sepia"}})",
         "unknown variant `sepia`, expected one of `system`, `light`, `dark`", &outcome<SetPersonalizationArgs>},
        {"set_personalization", "personalization", R"({"personalization":{"fontSize":12}})",
         "unknown field `fontSize`, expected one of `locale`, `theme`, `editorFont`, `editorFontSizePx`, `editorLineHeight`", &outcome<SetPersonalizationArgs>},
        {"set_personalization", "personalization", R"({"personalization":{"editorFontSizePx":13.5}})",
         "invalid type: floating point `13.5`, expected u8", &outcome<SetPersonalizationArgs>},
        {"set_personalization", "personalization", R"({"personalization":{"editorFontSizePx":256}})",
         "invalid value: integer `256`, expected u8", &outcome<SetPersonalizationArgs>},
        {"set_personalization", "personalization", R"({"personalization":["en","dark","consolas",14,"compact",1]})",
         "invalid length 6, expected fewer elements in array", &outcome<SetPersonalizationArgs>},
        {"set_personalization", "personalization", R"({"personalization":null})",
         "invalid type: null, expected struct PersonalizationPreference", &outcome<SetPersonalizationArgs>},
        {"set_workspace_selection", "selection", R"({"selection":{"organizationId":"o"}})",
         "missing field `projectId`", &outcome<SetWorkspaceSelectionArgs>},
        {"set_workspace_selection", "selection", R"({"selection":{"orgId":"o","organizationId":"o","projectId":"p"}})",
         "unknown field `orgId`, expected `organizationId` or `projectId`", &outcome<SetWorkspaceSelectionArgs>},
        {"set_watch_target_prefs", "targets", R"({"targets":[{"pipelineId":1,"notifyOnSuccess":true}]})",
         "missing field `notifyOnFailure`", &outcome<SetWatchTargetPrefsArgs>},
        {"set_watch_target_prefs", "targets", R"({"targets":[[1,null,true]]})",
         "invalid length 3, expected struct WatchTargetDto with 4 elements", &outcome<SetWatchTargetPrefsArgs>},
        {"set_watch_target_prefs", "targets", R"({"targets":null})", "invalid type: null, expected a sequence", &outcome<SetWatchTargetPrefsArgs>},
        {"set_watch_target_prefs", "targets", R"({"targets":[{"pipelineId":1,"branchFilter":5,"notifyOnSuccess":true,"notifyOnFailure":true}]})",
         "invalid type: integer `5`, expected a string", &outcome<SetWatchTargetPrefsArgs>},
    };
    // Read as the bridge reads a message: into a tree that keeps out-of-range integers as written.
    for (auto const& row : cases) {
        SCOPED_TRACE(row.arguments);
        // The scope row that writes projectId 1 before accountId 2 expects the 2 to be reported:
        // accountId comes first both in sorted key order and in the record's field order, so the
        // written order does not count.
        auto const tree = json::parse_value_tree(row.arguments);
        // ASSERT leaves the whole test, so a row whose JSON does not parse also keeps the rows
        // after it from being checked. It guards the dereference in the next line.
        ASSERT_TRUE(tree.has_value());
        EXPECT_EQ(row.read(row.command, *tree), failure_prefix(row.command, row.key) + row.reason);
    }
}

// A bytes payload has no keys to look up, which differs from an object that lacks the key: {}
// leaves an optional argument unset, while here the optional org is refused just like a required
// argument.
TEST(CommandArgs, BytesPayloadRefusesEveryKeyEvenOptionalOnes)
{
    auto optional = read_command_args<OptionalOrgArgs>(CommandArgs("clear_cache", BytesPayload{}));
    ASSERT_FALSE(optional);
    EXPECT_EQ(optional.error().text,
              "invalid args `org` for command `clear_cache`: command clear_cache expected a value for key org but the IPC call used a bytes payload");
    // Of sessionId, repoId and prId the refusal names the first, as reading stops there.
    auto required = read_command_args<BatchItemArgs>(CommandArgs("approve_pr_batch_item", BytesPayload{}));
    ASSERT_FALSE(required);
    EXPECT_EQ(required.error().text,
              "invalid args `sessionId` for command `approve_pr_batch_item`: command approve_pr_batch_item expected a value for key sessionId but the IPC call used a bytes payload");
}

// Absent and null mean the same for an optional argument, but a value of the wrong type is still
// refused: the string "7" as prId of open_main_window fails in the table above.
TEST(CommandArgs, OptionalArgumentsAbsentOrNullAreNone)
{
    auto none = read_ok<OpenMainWindowArgs>("open_main_window", "{}");
    EXPECT_FALSE(none.pr_id);
    EXPECT_FALSE(none.repo_id);
    auto nulls = read_ok<OpenMainWindowArgs>("open_main_window", R"({"prId":null,"repoId":null,"project":"p"})");
    EXPECT_FALSE(nulls.pr_id);
    EXPECT_FALSE(nulls.repo_id);
    EXPECT_EQ(nulls.project, "p");
    // 4294967295 is 2^32 - 1, the largest u32, and must be taken; one more is refused as a u32 in
    // the table above.
    EXPECT_EQ(read_ok<OpenMainWindowArgs>("open_main_window", R"({"prId":4294967295})").pr_id, 4294967295u);

    // No list is not an empty list.
    EXPECT_FALSE(read_ok<SetWatchTargetsArgs>("set_watch_targets", "{}").targets);
    EXPECT_FALSE(read_ok<SetWatchTargetsArgs>("set_watch_targets", R"({"targets":null})").targets);
    // branch is read although org and project, which come before it, are absent.
    auto empty = read_ok<SetWatchTargetsArgs>("set_watch_targets", R"({"targets":[],"branch":"main"})");
    ASSERT_TRUE(empty.targets);
    EXPECT_TRUE(empty.targets->empty());
    EXPECT_EQ(empty.branch, "main");

    EXPECT_FALSE(read_ok<SetPollIntervalArgs>("set_poll_interval", R"({"seconds":null})").seconds);
    // 2^64 - 1 is the largest u64 and still fits the unsigned integer of nlohmann::json, so plain
    // parsing keeps it exact. The next number, 18446744073709551616, is refused above.
    EXPECT_EQ(read_ok<SetPollIntervalArgs>("set_poll_interval", R"({"seconds":18446744073709551615})").seconds,
              18446744073709551615ull);
}

TEST(CommandArgs, ALaterDuplicateKeyWinsAndTextsAreTakenUnchanged)
{
    // The duplicate is settled while parsing: the second org overwrites the first in the tree, so
    // the reader sees a single value.
    EXPECT_EQ(read_ok<OrgArgs>("list_projects", R"({"org":"first","org":"second"})").org, "second");
    // junk is not an argument of this command and is passed over: unknown keys at the top level do
    // not fail a read, unlike unknown fields inside a record such as scope. The spaces around
    // Contoso and its capital letter stay as given, as reading neither trims nor folds case.
    auto login = read_ok<LoginWithPatArgs>("login_with_pat", R"({"org":"  Contoso ","pat":"","junk":[1]})");
    EXPECT_EQ(login.org, "  Contoso ");
    EXPECT_EQ(login.pat, "");
}

// A record may be written as an object with its keys in free order, or as an array whose positions
// stand for the fields in a fixed order. Arrays carry no names, so two exchanged fields of the
// same type would go unnoticed if their test values were equal; hence the distinct a, o, n and p.
TEST(CommandArgs, RecordsReadInObjectAndPositionalForm)
{
    RepositoryScopeDto const expected_scope{"a", "o", "n", "p"};
    EXPECT_EQ(read_ok<ScopeArgs>("list_repositories", R"({"scope":["a","o","n","p"]})").scope, expected_scope);
    EXPECT_EQ(read_ok<ScopeArgs>("list_repositories", R"({"scope":{"projectId":"p","orgName":"n","orgId":"o","accountId":"a"}})").scope,
              expected_scope);

    // The positions are expectedSourceCommitId, mergeStrategy, deleteSourceBranch and
    // transitionWorkItems. The two booleans differ, so an exchange of the last two would show.
    auto complete = read_ok<CompletePullRequestArgs>("complete_pull_request",
                                                     R"({"org":"o","repoId":"r","prId":9,"options":["c1","squash",true,false]})");
    EXPECT_EQ(complete.options, (CompletePullRequestDto{"c1", MergeStrategyDto::squash, true, false}));

    // Both forms may stand in one list. The first target also shows that this record passes over
    // unknown fields, even one that holds an object like title here, whereas scope and options
    // refuse them. Its prId of 0 is accepted, so reading sets no lower limit beyond that of the
    // type.
    auto batch = read_ok<PrepareBatchApprovalArgs>("prepare_pr_batch_approval",
                                                   R"({"accountId":"a","org":"o","project":"p","targets":[{"prId":0,"repoId":"r","title":{"x":1}},["s",2]]})");
    ASSERT_EQ(batch.targets.size(), 2u);
    EXPECT_EQ(batch.targets[0], (BatchTargetDto{"r", 0}));
    EXPECT_EQ(batch.targets[1], (BatchTargetDto{"s", 2}));

    EXPECT_TRUE(read_ok<SetCommentPresetsArgs>("set_comment_presets", R"({"presets":[]})").presets.empty());
    // at(0) throws if the list came back empty, so a failed read ends the test with a report
    // instead of reading out of bounds.
    EXPECT_EQ(read_ok<SetCommentPresetsArgs>("set_comment_presets", R"({"presets":[["lg","LGTM","Looks good"]]})").presets.at(0),
              (CommentPresetInputDto{"lg", "LGTM", "Looks good"}));

    // relationIndex is 2^32, one more than a u32 holds, and is taken because the index is a usize;
    // the same number as sourceId is refused above. label, kind and targetId are extra fields that
    // this record ignores.
    auto relation = read_ok<WorkItemRelationArgs>(
        "open_work_item_relation",
        with_scope(R"("relation":{"sourceId":1,"sourceRevision":2,"relationIndex":4294967296,"label":"x","kind":"y","targetId":3})"));
    EXPECT_EQ(relation.relation, (RelationRefDto{1, 2, 4294967296ull}));
    EXPECT_EQ(read_ok<WorkItemRelationArgs>("preview_work_item_relation", with_scope(R"("relation":[4,5,6])")).relation,
              (RelationRefDto{4, 5, 6}));

    EXPECT_EQ(read_ok<AddWorkItemCommentArgs>("add_work_item_comment", with_scope(R"("id":3,"input":{"text":""})")).input.text, "");

    // The two forms nest: here a positional scope sits inside a target written as an object.
    auto target = read_ok<PreparePrCreationArgs>(
        "prepare_pr_creation", R"({"target":{"scope":["a","o","n","p"],"repoId":"r","sourceRef":"refs/heads/f","targetRef":"refs/heads/main"}})");
    EXPECT_EQ(target.target.scope, expected_scope);
    EXPECT_EQ(target.target.source_ref, "refs/heads/f");

    // The first target leaves out branchFilter and gets nullopt, and its pipelineName is ignored.
    // The second is positional, where no place can be dropped: [1,null,true] is refused above for
    // having 3 of 4 elements, so a forgotten filter cannot shift the booleans into its place.
    auto watch = read_ok<SetWatchTargetPrefsArgs>(
        "set_watch_target_prefs",
        R"({"targets":[{"pipelineId":7,"notifyOnSuccess":false,"notifyOnFailure":true,"pipelineName":"ci"},[8,"main",true,false]]})");
    ASSERT_EQ(watch.targets.size(), 2u);
    EXPECT_EQ(watch.targets[0], (WatchTargetDto{7, std::nullopt, false, true}));
    EXPECT_EQ(watch.targets[1], (WatchTargetDto{8, "main", true, false}));
}

// An enumeration value is a bare word, or an object with that word as its single key and null as
// its value. The failure table covers the edges: {} has no key, {"all_active":false} holds
// something other than null, and words match by exact case, so ALL_ACTIVE is unknown.
TEST(CommandArgs, EnumerationWordsAsStringOrOneKeyObject)
{
    EXPECT_EQ(read_ok<PullRequestListArgs>("list_pull_requests", R"({"org":"o","project":"p","filter":{"assigned_to_me":null}})").filter,
              PrFilterDto::assigned_to_me);
    EXPECT_EQ(read_ok<PullRequestListArgs>("refresh_pull_requests", R"({"org":"o","project":"p","filter":"all_active"})").filter,
              PrFilterDto::all_active);
    EXPECT_EQ(read_ok<VotePullRequestArgs>("vote_pull_request", R"({"org":"o","repoId":"r","prId":1,"vote":{"rejected":null}})").vote,
              VoteDto::rejected);
    EXPECT_EQ(read_ok<WorkItemListArgs>("refresh_work_items", with_scope(R"("assignmentScope":"unassigned")")).assignment_scope,
              WorkItemAssignmentScopeDto::unassigned);
}

// Unlike scope or options, this record has no required fields: whatever is left out takes its
// value from PersonalizationPreference{}, in either form. Null in place of the record is still
// refused, as is an unknown field such as fontSize.
TEST(CommandArgs, PersonalizationFieldsDefaultIndividually)
{
    EXPECT_EQ(read_ok<SetPersonalizationArgs>("set_personalization", R"({"personalization":{}})").personalization,
              PersonalizationPreference{});
    // An empty array is a positional record with all five fields left out.
    EXPECT_EQ(read_ok<SetPersonalizationArgs>("set_personalization", R"({"personalization":[]})").personalization,
              PersonalizationPreference{});

    // Starts from the defaults and changes the theme alone, so the comparison also proves that the
    // other four fields kept theirs.
    PersonalizationPreference dark;
    dark.theme = ThemePreference::dark;
    EXPECT_EQ(read_ok<SetPersonalizationArgs>("set_personalization", R"({"personalization":{"theme":"dark"}})").personalization, dark);

    // Four of five positions are given, so the line height falls back to normal. Only fields at
    // the end can be left out this way, and a sixth element is refused above. The theme also shows
    // the one-key object form inside an array.
    auto positional = read_ok<SetPersonalizationArgs>("set_personalization", R"({"personalization":["en",{"light":null},"fira_code",20]})");
    EXPECT_EQ(positional.personalization.locale, LocalePreference::en);
    EXPECT_EQ(positional.personalization.theme, ThemePreference::light);
    EXPECT_EQ(positional.personalization.editor_font, EditorFontPreference::fira_code);
    EXPECT_EQ(positional.personalization.editor_font_size_px, 20);
    EXPECT_EQ(positional.personalization.editor_line_height, EditorLineHeight::normal);
}

// A lookup is tagged: kind selects the variant, and only then is id judged. That is why id 5 with
// the unknown kind pending is refused above for the kind, while id 5 with the kind attempt is
// refused for the id.
TEST(CommandArgs, LookupIsReadByItsKindWhateverTheKeyOrder)
{
    // nlohmann::json sorts object keys, so id stands before kind in the tree whatever order the
    // text has; the reader has to find kind before it interprets id.
    auto by_object = read_ok<InspectPrCreationArgs>("inspect_pr_creation", with_scope(R"("lookup":{"id":"att-1","kind":"attempt"})"));
    EXPECT_EQ(by_object.lookup, (PrCreationLookupDto{PrCreationLookupKind::attempt, "att-1"}));
    // In an array the kind comes first, and the length counts only what follows it: ["readiness"]
    // is refused above as length 0 and ["attempt","a","b","c"] as length 3. Here one element
    // remains, the id.
    auto by_array = read_ok<InspectPrCreationArgs>("inspect_pr_creation", with_scope(R"("lookup":["readiness","rdy-1"])"));
    EXPECT_EQ(by_array.lookup, (PrCreationLookupDto{PrCreationLookupKind::readiness, "rdy-1"}));
}

// One command with a complete call and its keys. Both must hold the same number of arguments, and
// keys follows the order of reading, which the JSON text need not do.
struct ArgumentListCase {
    char const* command;
    Reader read;
    // Optional arguments are given too, because spoiling needs a value to replace, and one left
    // out would never be shown to be read.
    std::string valid;                       // every argument given and readable
    std::vector<std::string_view> keys;      // the order the command reads them in
};

// For each list: the valid object reads, and spoiling the arguments from the k-th on makes
// the k-th the one reported, so every key is read and in this order.
TEST(CommandArgs, ArgumentListsReadTheirKeysInOrder)
{
    // The scope as one object member without outer braces, to be joined with the rest of a row's
    // text. Being a std::string, it also lets "{" + s compile, which two literals would not.
    std::string const s = std::string(R"("scope":)") + scope;
    // A row with one key proves only that the key is read; order shows from two keys on. If a
    // type's reading order changes, another fault is reported first, and keys has to change with
    // it.
    ArgumentListCase const cases[] = {
        {"clear_cache", &outcome<OptionalOrgArgs>, R"({"org":"o"})", {"org"}},
        {"list_projects", &outcome<OrgArgs>, R"({"org":"o"})", {"org"}},
        {"list_pipelines", &outcome<ProjectArgs>, R"({"org":"o","project":"p"})", {"org", "project"}},
        {"open_external", &outcome<UrlArgs>, R"({"url":"https://x"})", {"url"}},
        {"get_repository_pins", &outcome<ScopeArgs>, "{" + s + "}", {"scope"}},
        {"set_cache_enabled", &outcome<SetCacheEnabledArgs>, R"({"enabled":true})", {"enabled"}},
        {"set_personalization", &outcome<SetPersonalizationArgs>, R"({"personalization":{"theme":"dark"}})", {"personalization"}},
        {"set_poll_interval", &outcome<SetPollIntervalArgs>, R"({"seconds":60})", {"seconds"}},
        {"set_watch_target_prefs", &outcome<SetWatchTargetPrefsArgs>, R"({"targets":[]})", {"targets"}},
        {"login_with_pat", &outcome<LoginWithPatArgs>, R"({"org":"o","pat":"t"})", {"org", "pat"}},
        {"set_workspace_selection", &outcome<SetWorkspaceSelectionArgs>, R"({"selection":{"organizationId":"o","projectId":"p"}})",
         {"selection"}},
        {"start_pkce_login", &outcome<StartPkceLoginArgs>, R"({"tenant":"t"})", {"tenant"}},
        {"install_update", &outcome<InstallUpdateArgs>, R"({"updateId":"u"})", {"updateId"}},
        {"open_main_window", &outcome<OpenMainWindowArgs>, R"({"prId":1,"repoId":"r","project":"p"})", {"prId", "repoId", "project"}},
        {"set_tray_workspace", &outcome<SetTrayWorkspaceArgs>, R"({"org":"o","project":"p"})", {"org", "project"}},
        {"list_pull_requests", &outcome<PullRequestListArgs>, R"({"org":"o","project":"p","filter":"created_by_me"})",
         {"org", "project", "filter"}},
        {"get_pull_request", &outcome<PullRequestArgs>, R"({"org":"o","repoId":"r","prId":1})", {"org", "repoId", "prId"}},
        {"get_pull_request_diff", &outcome<PullRequestDiffArgs>, R"({"org":"o","repoId":"r","prId":1,"path":"/a"})",
         {"org", "repoId", "prId", "path"}},
        {"comment_pull_request", &outcome<CommentPullRequestArgs>, R"({"org":"o","repoId":"r","prId":1,"content":"c"})",
         {"org", "repoId", "prId", "content"}},
        {"reply_pr_thread", &outcome<ReplyPrThreadArgs>,
         R"({"org":"o","repoId":"r","prId":1,"threadId":2,"parentCommentId":3,"content":"c"})",
         {"org", "repoId", "prId", "threadId", "parentCommentId", "content"}},
        {"vote_pull_request", &outcome<VotePullRequestArgs>, R"({"org":"o","repoId":"r","prId":1,"vote":"approved"})",
         {"org", "repoId", "prId", "vote"}},
        {"get_pr_completion_readiness", &outcome<CompletionReadinessArgs>,
         R"({"org":"o","project":"p","repoId":"r","prId":1,"expectedSourceCommitId":"c"})",
         {"org", "project", "repoId", "prId", "expectedSourceCommitId"}},
        {"complete_pull_request", &outcome<CompletePullRequestArgs>,
         R"({"org":"o","repoId":"r","prId":1,"options":["c","rebase",false,false]})", {"org", "repoId", "prId", "options"}},
        {"get_pr_review_progress", &outcome<ReviewProgressArgs>,
         R"({"org":"o","project":"p","repoId":"r","prId":1,"iterationId":2})", {"org", "project", "repoId", "prId", "iterationId"}},
        {"set_pr_review_progress", &outcome<SetReviewProgressArgs>,
         R"({"org":"o","project":"p","repoId":"r","prId":1,"iterationId":2,"viewedPaths":["/a"]})",
         {"org", "project", "repoId", "prId", "iterationId", "viewedPaths"}},
        {"prepare_pr_batch_approval", &outcome<PrepareBatchApprovalArgs>,
         R"({"accountId":"a","org":"o","project":"p","targets":[["r",1]]})", {"accountId", "org", "project", "targets"}},
        {"approve_pr_batch_item", &outcome<BatchItemArgs>, R"({"sessionId":"s","repoId":"r","prId":1})",
         {"sessionId", "repoId", "prId"}},
        {"close_pr_batch_approval", &outcome<CloseBatchApprovalArgs>, R"({"sessionId":"s"})", {"sessionId"}},
        {"set_comment_presets", &outcome<SetCommentPresetsArgs>, R"({"presets":[]})", {"presets"}},
        {"delete_build", &outcome<BuildArgs>, R"({"org":"o","project":"p","buildId":1})", {"org", "project", "buildId"}},
        {"get_failure_log_preview", &outcome<FailureLogPreviewArgs>, R"({"org":"o","project":"p","buildId":1,"recordId":"x"})",
         {"org", "project", "buildId", "recordId"}},
        {"list_builds", &outcome<ListBuildsArgs>, R"({"org":"o","project":"p","branch":"b"})", {"org", "project", "branch"}},
        {"list_pipeline_runs", &outcome<ListPipelineRunsArgs>, R"({"org":"o","project":"p","pipelineId":1})",
         {"org", "project", "pipelineId"}},
        {"set_watch_targets", &outcome<SetWatchTargetsArgs>, R"({"targets":[],"org":"o","project":"p","branch":"b"})",
         {"targets", "org", "project", "branch"}},
        {"list_work_items", &outcome<WorkItemListArgs>, "{" + s + R"(,"assignmentScope":"all"})", {"scope", "assignmentScope"}},
        {"get_work_item", &outcome<WorkItemArgs>, "{" + s + R"(,"id":1})", {"scope", "id"}},
        {"list_work_item_comments", &outcome<WorkItemCommentsArgs>, "{" + s + R"(,"id":1,"continuationToken":"t"})",
         {"scope", "id", "continuationToken"}},
        {"add_work_item_comment", &outcome<AddWorkItemCommentArgs>, "{" + s + R"(,"id":1,"input":{"text":"t"}})",
         {"scope", "id", "input"}},
        {"list_work_item_updates", &outcome<WorkItemUpdatesArgs>, "{" + s + R"(,"id":1,"skip":0})", {"scope", "id", "skip"}},
        {"list_work_item_links", &outcome<WorkItemLinksArgs>, "{" + s + R"(,"sourceId":1,"sourceRevision":2,"offset":0})",
         {"scope", "sourceId", "sourceRevision", "offset"}},
        {"update_work_item_state", &outcome<UpdateWorkItemStateArgs>,
         "{" + s + R"(,"id":1,"input":{"expectedRevision":3,"targetState":"Done"}})", {"scope", "id", "input"}},
        {"resolve_work_item_relation", &outcome<WorkItemRelationArgs>, "{" + s + R"(,"relation":[1,2,3]})", {"scope", "relation"}},
        {"get_repository_detail", &outcome<RepositoryArgs>, "{" + s + R"(,"repoId":"r"})", {"scope", "repoId"}},
        {"list_repository_pull_requests", &outcome<RepositoryPullRequestsArgs>, "{" + s + R"(,"repoId":"r","filter":"all_active"})",
         {"scope", "repoId", "filter"}},
        {"set_repository_pin", &outcome<SetRepositoryPinArgs>, "{" + s + R"(,"repoId":"r","pinned":false})",
         {"scope", "repoId", "pinned"}},
        {"prepare_pr_creation", &outcome<PreparePrCreationArgs>,
         std::string(R"({"target":{"scope":)") + scope + R"(,"repoId":"r","sourceRef":"s","targetRef":"t"}})", {"target"}},
        {"retry_pr_creation_preparation", &outcome<RetryPrCreationArgs>, "{" + s + R"(,"attemptId":"a"})", {"scope", "attemptId"}},
        {"search_pr_creation_branches", &outcome<SearchPrCreationBranchesArgs>,
         "{" + s + R"(,"repoId":"r","search":"f","cursor":"c"})", {"scope", "repoId", "search", "cursor"}},
        {"create_pull_request", &outcome<CreatePullRequestArgs>,
         "{" + s + R"(,"input":{"readinessId":"x","title":"t","description":""}})", {"scope", "input"}},
        {"inspect_pr_creation", &outcome<InspectPrCreationArgs>, "{" + s + R"(,"lookup":{"kind":"readiness","id":"x"}})",
         {"scope", "lookup"}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.command);
        nlohmann::json const valid = nlohmann::json::parse(row.valid);
        // Compares the members of the object with the listed keys by number, so an argument added
        // to only one of the two is caught before the loop relies on keys being complete.
        ASSERT_EQ(valid.size(), row.keys.size());
        EXPECT_EQ(row.read(row.command, valid), "ok");
        for (std::size_t k = 0; k < row.keys.size(); ++k) {
            SCOPED_TRACE(row.keys[k]);
            // A fresh copy for each k makes the arguments before k valid again, so the reader gets
            // past them.
            nlohmann::json spoiled = valid;
            // All keys from k on are spoiled, not k alone, so that order shows. For
            // list_pull_requests with k = 1, org is valid while project and filter are both true:
            // a reader that took filter before project, or skipped project, would name filter and
            // fail the check.
            for (std::size_t later = k; later < row.keys.size(); ++later) {
                // at throws for a key that is not in the object, where operator[] would add it and
                // hide a misspelt name.
                auto& value = spoiled.at(std::string(row.keys[later]));
                // true is the wrong type for strings, numbers, lists, records and enumeration
                // words alike, but would be accepted for a boolean such as enabled or pinned,
                // which therefore gets a string. Null would not do, since optional arguments
                // accept it.
                value = value.is_boolean() ? nlohmann::json("yes") : nlohmann::json(true);
            }
            std::string const reported = row.read(row.command, spoiled);
            // Only this start is common to the rows, as what follows names the expected type,
            // which differs from key to key. Requiring "invalid type" also rules out a refusal for
            // a missing key or a number out of range.
            std::string const prefix = failure_prefix(row.command, row.keys[k]) + "invalid type: ";
            EXPECT_TRUE(reported.starts_with(prefix)) << reported;
        }
    }
}

} // namespace
} // namespace brinkel
