/*
 * Holds the table of commands and answers questions from it. A row ties a command's name to its
 * argument type, its result type, the shell values it asks for and the function that runs it. The
 * table is constant and the functions after it read it in row order: one hands it out whole, one
 * finds a row by name, one lists names with their bodies and one describes it as JSON. A new row
 * therefore shows up in all four without further changes here, unless it needs a shell value that
 * has no word yet.
 */
#include "lib/command_catalog.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "application/commands/args/app_command_args.hpp"
#include "application/commands/args/common_command_args.hpp"
#include "application/commands/args/pipeline_command_args.hpp"
#include "application/commands/args/pr_creation_command_args.hpp"
#include "application/commands/args/pull_request_command_args.hpp"
#include "application/commands/args/repository_command_args.hpp"
#include "application/commands/args/work_item_command_args.hpp"
#include "application/commands/auth_commands.hpp"
#include "application/commands/payloads/account_payloads.hpp"
#include "application/commands/payloads/batch_payloads.hpp"
#include "application/commands/payloads/build_payloads.hpp"
#include "application/commands/payloads/comment_preset_payloads.hpp"
#include "application/commands/payloads/pr_completion_payloads.hpp"
#include "application/commands/payloads/pr_creation_payloads.hpp"
#include "application/commands/payloads/pr_file_payloads.hpp"
#include "application/commands/payloads/pr_payloads.hpp"
#include "application/commands/payloads/pr_thread_payloads.hpp"
#include "application/commands/payloads/repository_payloads.hpp"
#include "application/commands/payloads/settings_payloads.hpp"
#include "application/commands/payloads/tray_payloads.hpp"
#include "application/commands/payloads/work_item_link_payloads.hpp"
#include "application/commands/payloads/work_item_payloads.hpp"
#include "application/commands/external_link_commands.hpp"
#include "application/commands/pipeline_commands.hpp"
#include "application/commands/pr_batch_commands.hpp"
#include "application/commands/pr_creation_commands.hpp"
#include "application/commands/pr_list_commands.hpp"
#include "application/commands/pr_review_commands.hpp"
#include "application/commands/repository_commands.hpp"
#include "application/commands/settings_commands.hpp"
#include "application/commands/work_item_commands.hpp"
#include "application/commands/system_commands.hpp"
#include "application/commands/tray_commands.hpp"
#include "application/commands/update_commands.hpp"
#include "application/commands/workspace_commands.hpp"

namespace brinkel {

namespace {

using namespace commands;
// Used in the result column for commands that answer with a plain sequence, such as list_projects
// with its ProjectDto entries.
template <class T>
using List = std::vector<T>;
// Used in the result column where there may be no value to give, as in get_account and
// get_workspace_selection.
template <class T>
using OrNull = std::optional<T>;

// These names are used both in the rows and in the word table of shell_words. Values combine with
// |, so S | P asks for two of them. A value added here also needs a word there, or the JSON leaves
// it out.
constexpr ShellValue S = ShellValue::app_state;
// Most rows that ask for this also ask for S; set_watch_targets asks for it alone.
constexpr ShellValue P = ShellValue::polling_state;
// Asked for alone by open_main_window and quit_app, and together with S by the update commands and
// set_personalization.
constexpr ShellValue A = ShellValue::app_handle;
// In the rows this appears only together with S, for commands that open or copy something and for
// those that create a pull request.
constexpr ShellValue W = ShellValue::window;
// Stands in the rows of commands that ask for no shell value, app_info and open_external. It has
// no word in shell_words.
constexpr ShellValue none = ShellValue::none;

// In the order of the areas that own the bodies: application core, sign-in and workspace,
// pull request review, pipelines, work items, repositories, pull request creation, tray.
constexpr CommandRow catalog[] = {
    command<NoArgs, SettingsDto>("get_settings", S, &get_settings_command),
    command<SetPersonalizationArgs, PersonalizationDto>("set_personalization", S | A, &set_personalization_command),
    command<NoArgs, CacheStatusDto>("get_cache_status", S, &get_cache_status_command),
    command<SetCacheEnabledArgs, NoPayload>("set_cache_enabled", S, &set_cache_enabled_command),
    command<OptionalOrgArgs, NoPayload>("clear_cache", S, &clear_cache_command),
    command<SetPollIntervalArgs, NoPayload>("set_poll_interval", S | P, &set_poll_interval_command),
    command<SetWatchTargetPrefsArgs, NoPayload>("set_watch_target_prefs", S | P, &set_watch_target_prefs_command),
    command<NoArgs, AppInfoDto>("app_info", none, &app_info_command).at_once(),
    command<NoArgs, OrNull<AccountDto>>("get_account", S, &get_account_command),
    command<LoginWithPatArgs, LoginResultDto>("login_with_pat", S, &login_with_pat_command),
    command<StartPkceLoginArgs, LoginResultDto>("start_pkce_login", S, &start_pkce_login_command),
    command<NoArgs, NoPayload>("cancel_pkce_login", S, &cancel_pkce_login_command),
    command<OptionalOrgArgs, NoPayload>("logout", S, &logout_command),
    command<NoArgs, List<OrganizationDto>>("list_organizations", S, &list_organizations_command),
    command<OrgArgs, List<ProjectDto>>("list_projects", S, &list_projects_command),
    command<NoArgs, OrNull<WorkspaceSelectionDto>>("get_workspace_selection", S, &get_workspace_selection_command),
    command<SetWorkspaceSelectionArgs, WorkspaceSelectionDto>("set_workspace_selection", S, &set_workspace_selection_command),
    command<PullRequestListArgs, List<PrListItemDto>>("list_pull_requests", S, &list_pull_requests_command),
    command<PullRequestListArgs, List<PrListItemDto>>("refresh_pull_requests", S, &refresh_pull_requests_command),
    command<ProjectArgs, PrSidebarSummaryDto>("get_pr_sidebar_summary", S, &get_pr_sidebar_summary_command),
    command<PullRequestArgs, PrDetailDto>("get_pull_request", S, &get_pull_request_command),
    command<PullRequestArgs, PrDetailDto>("get_pull_request_fresh", S, &get_pull_request_fresh_command),
    command<PullRequestArgs, ChangedFilesDto>("get_pull_request_files", S, &get_pull_request_files_command),
    command<PullRequestDiffArgs, FileDiffDto>("get_pull_request_diff", S, &get_pull_request_diff_command),
    command<PullRequestArgs, PrThreadListDto>("list_pr_threads", S, &list_pr_threads_command),
    command<CommentPullRequestArgs, NoPayload>("comment_pull_request", S, &comment_pull_request_command),
    command<ReplyPrThreadArgs, NoPayload>("reply_pr_thread", S, &reply_pr_thread_command),
    command<VotePullRequestArgs, VoteResultDto>("vote_pull_request", S, &vote_pull_request_command),
    command<CompletionReadinessArgs, CompletionReadinessDto>("get_pr_completion_readiness", S, &get_pr_completion_readiness_command),
    command<CompletePullRequestArgs, CompletionResultDto>("complete_pull_request", S, &complete_pull_request_command),
    command<ReviewProgressArgs, ReviewProgressDto>("get_pr_review_progress", S, &get_pr_review_progress_command),
    command<SetReviewProgressArgs, ReviewProgressDto>("set_pr_review_progress", S, &set_pr_review_progress_command),
    command<PrepareBatchApprovalArgs, BatchSessionDto>("prepare_pr_batch_approval", S, &prepare_pr_batch_approval_command),
    command<BatchItemArgs, BatchItemDto>("approve_pr_batch_item", S, &approve_pr_batch_item_command),
    command<BatchItemArgs, BatchItemDto>("inspect_pr_batch_item", S, &inspect_pr_batch_item_command),
    command<CloseBatchApprovalArgs, NoPayload>("close_pr_batch_approval", S, &close_pr_batch_approval_command),
    command<NoArgs, CommentPresetListDto>("get_comment_presets", S, &get_comment_presets_command),
    command<SetCommentPresetsArgs, CommentPresetListDto>("set_comment_presets", S, &set_comment_presets_command),
    command<ProjectArgs, List<PipelineDto>>("list_pipelines", S, &list_pipelines_command),
    command<ListPipelineRunsArgs, List<BuildDto>>("list_pipeline_runs", S, &list_pipeline_runs_command),
    command<ListBuildsArgs, List<BuildDto>>("list_builds", S, &list_builds_command),
    command<BuildArgs, BuildTimelineDto>("get_build_timeline", S, &get_build_timeline_command),
    command<FailureLogPreviewArgs, BuildLogPreviewDto>("get_failure_log_preview", S, &get_failure_log_preview_command),
    command<BuildArgs, BuildDto>("requeue_build", S, &requeue_build_command),
    command<BuildArgs, NoPayload>("delete_build", S, &delete_build_command),
    command<SetWatchTargetsArgs, NoPayload>("set_watch_targets", P, &set_watch_targets_command),
    command<UrlArgs, NoPayload>("open_external", none, &open_external_command),
    command<WorkItemListArgs, WorkItemListDto>("list_work_items", S, &list_work_items_command),
    command<WorkItemListArgs, WorkItemListDto>("refresh_work_items", S, &refresh_work_items_command),
    command<WorkItemArgs, WorkItemDetailDto>("get_work_item", S, &get_work_item_command),
    command<WorkItemCommentsArgs, WorkItemCommentListDto>("list_work_item_comments", S, &list_work_item_comments_command),
    command<AddWorkItemCommentArgs, WorkItemCommentDto>("add_work_item_comment", S, &add_work_item_comment_command),
    command<WorkItemUpdatesArgs, WorkItemUpdateListDto>("list_work_item_updates", S, &list_work_item_updates_command),
    command<WorkItemLinksArgs, WorkItemLinksDto>("list_work_item_links", S, &list_work_item_links_command),
    command<UpdateWorkItemStateArgs, WorkItemDetailDto>("update_work_item_state", S, &update_work_item_state_command),
    // The detail of the linked work item.
    command<WorkItemRelationArgs, WorkItemDetailDto>("resolve_work_item_relation", S, &resolve_work_item_relation_command),
    command<WorkItemRelationArgs, WorkItemPreviewDto>("preview_work_item_relation", S, &preview_work_item_relation_command),
    command<WorkItemRelationArgs, NoPayload>("open_work_item_relation", S | W, &open_work_item_relation_command),
    command<UrlArgs, NoPayload>("open_confirmed_work_item_link", S | W, &open_confirmed_work_item_link_command),
    command<WorkItemArgs, NoPayload>("open_work_item_web", S | W, &open_work_item_web_command),
    command<ScopeArgs, RepositoryListDto>("list_repositories", S, &list_repositories_command),
    command<RepositoryArgs, RepositoryDetailDto>("get_repository_detail", S, &get_repository_detail_command),
    command<RepositoryArgs, BranchListDto>("list_repository_branches", S, &list_repository_branches_command),
    command<RepositoryPullRequestsArgs, List<PrListItemDto>>("list_repository_pull_requests", S, &list_repository_pull_requests_command),
    command<ScopeArgs, RepositoryPinsDto>("get_repository_pins", S, &get_repository_pins_command),
    command<SetRepositoryPinArgs, RepositoryPinsDto>("set_repository_pin", S, &set_repository_pin_command),
    command<RepositoryArgs, NoPayload>("open_repository_web", S | W, &open_repository_web_command),
    command<RepositoryArgs, NoPayload>("copy_repository_clone_url", S | W, &copy_repository_clone_url_command),
    command<PreparePrCreationArgs, PrCreationReadinessDto>("prepare_pr_creation", S | W, &prepare_pr_creation_command),
    command<RetryPrCreationArgs, PrCreationReadinessDto>("retry_pr_creation_preparation", S | W, &retry_pr_creation_preparation_command),
    command<SearchPrCreationBranchesArgs, PrCreationBranchListDto>("search_pr_creation_branches", S | W, &search_pr_creation_branches_command),
    command<CreatePullRequestArgs, PrCreationAttemptDto>("create_pull_request", S | W, &create_pull_request_command),
    command<InspectPrCreationArgs, PrCreationAttemptDto>("inspect_pr_creation", S | W, &inspect_pr_creation_command),
    command<NoArgs, TraySnapshotDto>("get_tray_snapshot", S, &get_tray_snapshot_command),
    command<SetTrayWorkspaceArgs, NoPayload>("set_tray_workspace", S, &set_tray_workspace_command),
    command<NoArgs, std::uint32_t>("get_badge_count", S, &get_badge_count_command),
    command<OpenMainWindowArgs, NoPayload>("open_main_window", A, &open_main_window_command),
    command<NoArgs, UpdateInfoDto>("check_for_updates", S | A, &check_for_updates_command),
    command<InstallUpdateArgs, NoPayload>("install_update", S | A, &install_update_command),
    command<NoArgs, NoPayload>("quit_app", A, &quit_app_command),
};

// Takes a combination of shell values apart into a JSON array of words by testing each known value
// against it. The order is that of the word table and not of the row, so S | A and A | S both give
// app_state, then app_handle.
PayloadJson shell_words(ShellValue values)
{
    struct Word {
        ShellValue value;
        char const* word;
    };
    // These words end up in the catalog's JSON text, so renaming one or changing their order
    // changes that output for each row that uses them.
    constexpr Word words[] = {{S, "app_state"}, {P, "polling_state"}, {A, "app_handle"}, {W, "window"}};
    // Created as an array from the start, so that a row with no matching value is written as []
    // and not as null.
    PayloadJson out = PayloadJson::array();
    for (auto const& [value, word] : words) {
        if (has_shell_value(values, value))
            out.push_back(word);
    }
    return out;
}

} // namespace

// The span refers to the static table, so it stays valid for the whole run and copying it copies
// no rows.
std::span<CommandRow const> command_catalog() { return catalog; }

// Finds the row whose name matches exactly, including case. The result points into the static
// table, so the caller does not own it and may keep it. If two rows had the same name, the first
// would win.
CommandRow const* find_command_row(std::string_view name)
{
    // The rows are grouped by area and not sorted by name, so the search has to go through them
    // one after the other.
    for (auto const& row : catalog) {
        // The size test is a shortcut that does not change the result: "logout" has 6 characters
        // and "app_info" 8, so they differ before any character is compared.
        if (row.name.size() == name.size() && row.name == name)
            return &row;
    }
    // An unknown name is an ordinary outcome, so callers must test for null before they use the
    // row.
    return nullptr;
}

// Pairs the name and body of each row that has a body, in table order. The vector is built anew on
// each call, so a caller can change its copy without touching the table.
std::vector<CommandBinding> built_command_bindings()
{
    std::vector<CommandBinding> built;
    for (auto const& row : catalog) {
        // A row with a null body gives no binding but stays in the catalog, so find_command_row
        // and the JSON still show it.
        if (row.body != nullptr)
            built.push_back({row.name, row.body});
    }
    return built;
}

// Describes the catalog as JSON text with two members: "commands" has one entry per row, in table
// order, and "records" has the records gathered from the payloads. For quit_app the entry's
// "shell" is an array with the single word app_handle.
std::string command_catalog_json()
{
    // One collection for all rows: each payload call below receives it and can add to it. It is
    // therefore complete only after the loop, which is why "records" is built last.
    PayloadRecords records;
    PayloadJson rows = PayloadJson::array();
    for (auto const& row : catalog) {
        // A fresh array for each row, because the previous one was moved into its entry. A command
        // without argument keys gets [] here.
        PayloadJson keys = PayloadJson::array();
        for (auto key : row.keys)
            keys.push_back(key);
        // A braced list of pairs that each start with a string becomes a JSON object. The payload
        // call does two jobs: it returns the description for this row and can add records to the
        // shared collection.
        rows.push_back(PayloadJson{{"name", row.name},
                                       {"args", std::move(keys)},
                                       {"shell", shell_words(row.shell_values)},
                                       {"payload", row.payload(records)}});
    }
    // Created as an object, so that it is written as {} and not as null if no payload added a
    // record.
    PayloadJson record_list = PayloadJson::object();
    // Bound by reference and not const, so that the fields can be moved out instead of copied;
    // records must not be used after this loop. Assigning by name keeps one entry per name.
    for (auto& [name, fields] : records)
        record_list[name] = std::move(fields);
    PayloadJson const out{{"commands", std::move(rows)}, {"records", std::move(record_list)}};
    // Indents by two spaces and ends the text with a newline.
    return out.dump(2) + "\n";
}

} // namespace brinkel
