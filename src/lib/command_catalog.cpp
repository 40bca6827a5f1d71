#include "lib/command_catalog.hpp"

#include <array>

namespace brinkel {

namespace {

// In the order of the areas that own the bodies: application core, sign-in and workspace,
// pull request review, pipelines, work items, repositories, pull request creation, tray.
constexpr std::array<CommandEntry, 80> catalog{{
    {"get_settings", "", ShellValue::app_state},
    {"set_personalization", "personalization", ShellValue::app_state | ShellValue::app_handle},
    {"get_cache_status", "", ShellValue::app_state},
    {"set_cache_enabled", "enabled", ShellValue::app_state},
    {"clear_cache", "org", ShellValue::app_state},
    {"set_poll_interval", "seconds", ShellValue::app_state | ShellValue::polling_state},
    {"set_watch_target_prefs", "targets", ShellValue::app_state | ShellValue::polling_state},
    {"app_info", "", ShellValue::none},
    {"get_account", "", ShellValue::app_state},
    {"login_with_pat", "org pat", ShellValue::app_state},
    {"start_pkce_login", "tenant", ShellValue::app_state},
    {"cancel_pkce_login", "", ShellValue::app_state},
    {"logout", "org", ShellValue::app_state},
    {"list_organizations", "", ShellValue::app_state},
    {"list_projects", "org", ShellValue::app_state},
    {"get_workspace_selection", "", ShellValue::app_state},
    {"set_workspace_selection", "selection", ShellValue::app_state},
    {"list_pull_requests", "org project filter", ShellValue::app_state},
    {"refresh_pull_requests", "org project filter", ShellValue::app_state},
    {"get_pr_sidebar_summary", "org project", ShellValue::app_state},
    {"get_pull_request", "org repoId prId", ShellValue::app_state},
    {"get_pull_request_fresh", "org repoId prId", ShellValue::app_state},
    {"get_pull_request_files", "org repoId prId", ShellValue::app_state},
    {"get_pull_request_diff", "org repoId prId path", ShellValue::app_state},
    {"list_pr_threads", "org repoId prId", ShellValue::app_state},
    {"comment_pull_request", "org repoId prId content", ShellValue::app_state},
    {"reply_pr_thread", "org repoId prId threadId parentCommentId content", ShellValue::app_state},
    {"vote_pull_request", "org repoId prId vote", ShellValue::app_state},
    {"get_pr_completion_readiness", "org project repoId prId expectedSourceCommitId", ShellValue::app_state},
    {"complete_pull_request", "org repoId prId options", ShellValue::app_state},
    {"get_pr_review_progress", "org project repoId prId iterationId", ShellValue::app_state},
    {"set_pr_review_progress", "org project repoId prId iterationId viewedPaths", ShellValue::app_state},
    {"prepare_pr_batch_approval", "accountId org project targets", ShellValue::app_state},
    {"approve_pr_batch_item", "sessionId repoId prId", ShellValue::app_state},
    {"inspect_pr_batch_item", "sessionId repoId prId", ShellValue::app_state},
    {"close_pr_batch_approval", "sessionId", ShellValue::app_state},
    {"get_comment_presets", "", ShellValue::app_state},
    {"set_comment_presets", "presets", ShellValue::app_state},
    {"list_pipelines", "org project", ShellValue::app_state},
    {"list_pipeline_runs", "org project pipelineId", ShellValue::app_state},
    {"list_builds", "org project branch", ShellValue::app_state},
    {"get_build_timeline", "org project buildId", ShellValue::app_state},
    {"get_failure_log_preview", "org project buildId recordId", ShellValue::app_state},
    {"requeue_build", "org project buildId", ShellValue::app_state},
    {"delete_build", "org project buildId", ShellValue::app_state},
    {"set_watch_targets", "targets org project branch", ShellValue::polling_state},
    {"open_external", "url", ShellValue::none},
    {"list_work_items", "scope assignmentScope", ShellValue::app_state},
    {"refresh_work_items", "scope assignmentScope", ShellValue::app_state},
    {"get_work_item", "scope id", ShellValue::app_state},
    {"list_work_item_comments", "scope id continuationToken", ShellValue::app_state},
    {"add_work_item_comment", "scope id input", ShellValue::app_state},
    {"list_work_item_updates", "scope id skip", ShellValue::app_state},
    {"list_work_item_links", "scope sourceId sourceRevision offset", ShellValue::app_state},
    {"update_work_item_state", "scope id input", ShellValue::app_state},
    {"resolve_work_item_relation", "scope relation", ShellValue::app_state},
    {"preview_work_item_relation", "scope relation", ShellValue::app_state},
    {"open_work_item_relation", "scope relation", ShellValue::app_state | ShellValue::window},
    {"open_confirmed_work_item_link", "url", ShellValue::window},
    {"open_work_item_web", "scope id", ShellValue::app_state | ShellValue::window},
    {"list_repositories", "scope", ShellValue::app_state},
    {"get_repository_detail", "scope repoId", ShellValue::app_state},
    {"list_repository_branches", "scope repoId", ShellValue::app_state},
    {"list_repository_pull_requests", "scope repoId filter", ShellValue::app_state},
    {"get_repository_pins", "scope", ShellValue::app_state},
    {"set_repository_pin", "scope repoId pinned", ShellValue::app_state},
    {"open_repository_web", "scope repoId", ShellValue::app_state | ShellValue::window},
    {"copy_repository_clone_url", "scope repoId", ShellValue::app_state | ShellValue::window},
    {"prepare_pr_creation", "target", ShellValue::app_state | ShellValue::window},
    {"retry_pr_creation_preparation", "scope attemptId", ShellValue::app_state | ShellValue::window},
    {"search_pr_creation_branches", "scope repoId search cursor", ShellValue::app_state | ShellValue::window},
    {"create_pull_request", "scope input", ShellValue::app_state | ShellValue::window},
    {"inspect_pr_creation", "scope lookup", ShellValue::app_state | ShellValue::window},
    {"get_tray_snapshot", "", ShellValue::app_state},
    {"set_tray_workspace", "org project", ShellValue::app_state},
    {"get_badge_count", "", ShellValue::app_state},
    {"open_main_window", "prId repoId project", ShellValue::app_handle},
    {"check_for_updates", "", ShellValue::app_state | ShellValue::app_handle},
    {"install_update", "updateId", ShellValue::app_state | ShellValue::app_handle},
    {"quit_app", "", ShellValue::app_handle},
}};

} // namespace

std::vector<std::string_view> CommandEntry::key_list() const
{
    std::vector<std::string_view> list;
    std::string_view rest = keys;
    while (!rest.empty()) {
        std::size_t blank = rest.find(' ');
        list.push_back(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    }
    return list;
}

std::span<CommandEntry const> command_catalog() { return catalog; }

CommandEntry const* find_command_entry(std::string_view name)
{
    for (auto const& entry : catalog) {
        if (entry.name.size() == name.size() && entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace brinkel
