import { invokeCommand as call } from "./invoke";
import type {
  AccountDto,
  AppInfoDto,
  CacheStatusDto,
  LoginResultDto,
  OrganizationDto,
  PersonalizationDto,
  PersonalizationPreference,
  PrListFilter,
  PrListItemDto,
  PrRef,
  PrSidebarSummaryDto,
  ProjectDto,
  BranchListDto,
  RepositoryDetailDto,
  RepositoryListDto,
  RepositoryPinsDto,
  RepositoryScopeDto as Scope,
  SettingsDto,
  TraySnapshotDto,
  UpdateInfoDto,
  WorkspaceSelectionDto,
} from "./types";

type Id = number;

// One method per back-end command, named after it; argument keys go out in the order the
// back end reads them.
export const ApiClient = {
  // Work items
  listWorkItems: (scope: Scope, assignmentScope: string) => call("list_work_items", { scope, assignmentScope }),
  refreshWorkItems: (scope: Scope, assignmentScope: string) => call("refresh_work_items", { scope, assignmentScope }),
  getWorkItem: (scope: Scope, id: Id) => call("get_work_item", { scope, id }),
  listWorkItemComments: (scope: Scope, id: Id, continuationToken: string | null = null) =>
    call("list_work_item_comments", { scope, id, continuationToken }),
  listWorkItemUpdates: (scope: Scope, id: Id, skip = 0) => call("list_work_item_updates", { scope, id, skip }),
  updateWorkItemState: (scope: Scope, id: Id, expectedRevision: number, targetState: string) =>
    call("update_work_item_state", { scope, id, input: { expectedRevision, targetState } }),
  addWorkItemComment: (scope: Scope, id: Id, text: string) => call("add_work_item_comment", { scope, id, input: { text } }),
  openWorkItemWeb: (scope: Scope, id: Id) => call<void>("open_work_item_web", { scope, id }),
  openWorkItemRelation: (scope: Scope, relation: unknown) => call("open_work_item_relation", { scope, relation }),
  listWorkItemLinks: (scope: Scope, sourceId: Id, sourceRevision: number, offset = 0) =>
    call("list_work_item_links", { scope, sourceId, sourceRevision, offset }),
  previewWorkItemRelation: (scope: Scope, relation: unknown) => call("preview_work_item_relation", { scope, relation }),
  resolveWorkItemRelation: (scope: Scope, relation: unknown) => call("resolve_work_item_relation", { scope, relation }),
  openConfirmedWorkItemLink: (url: string) => call<void>("open_confirmed_work_item_link", { url }),

  // Pull request creation
  searchPrCreationBranches: (scope: Scope, repoId: string, search: string, cursor: string | null = null) =>
    call("search_pr_creation_branches", { scope, repoId, search, cursor }),
  preparePrCreation: (target: unknown) => call("prepare_pr_creation", { target }),
  createPullRequest: (scope: Scope, input: unknown) => call("create_pull_request", { scope, input }),
  inspectPrCreation: (scope: Scope, lookup: unknown) => call("inspect_pr_creation", { scope, lookup }),
  retryPrCreationPreparation: (scope: Scope, attemptId: string) => call("retry_pr_creation_preparation", { scope, attemptId }),

  // Repositories
  listRepositories: (scope: Scope) => call<RepositoryListDto>("list_repositories", { scope }),
  getRepositoryPins: (scope: Scope) => call<RepositoryPinsDto>("get_repository_pins", { scope }),
  setRepositoryPin: (scope: Scope, repoId: string, pinned: boolean) =>
    call<RepositoryPinsDto>("set_repository_pin", { scope, repoId, pinned }),
  getRepositoryDetail: (scope: Scope, repoId: string) => call<RepositoryDetailDto>("get_repository_detail", { scope, repoId }),
  listRepositoryBranches: (scope: Scope, repoId: string) => call<BranchListDto>("list_repository_branches", { scope, repoId }),
  openRepositoryWeb: (scope: Scope, repoId: string) => call<void>("open_repository_web", { scope, repoId }),
  copyRepositoryCloneUrl: (scope: Scope, repoId: string) => call<void>("copy_repository_clone_url", { scope, repoId }),
  listRepositoryPullRequests: (scope: Scope, repoId: string, filter: PrListFilter) =>
    call<PrListItemDto[]>("list_repository_pull_requests", { scope, repoId, filter }),

  // Batch approval
  preparePrBatchApproval: (accountId: string, org: string, project: string, targets: unknown) =>
    call("prepare_pr_batch_approval", { accountId, org, project, targets }),
  approvePrBatchItem: (sessionId: string, repoId: string, prId: Id) => call("approve_pr_batch_item", { sessionId, repoId, prId }),
  inspectPrBatchItem: (sessionId: string, repoId: string, prId: Id) => call("inspect_pr_batch_item", { sessionId, repoId, prId }),
  closePrBatchApproval: (sessionId: string) => call("close_pr_batch_approval", { sessionId }),

  // Application, sign-in and workspace
  appInfo: () => call<AppInfoDto>("app_info"),
  startPkceLogin: (tenant?: string | null) => call<LoginResultDto>("start_pkce_login", { tenant: tenant ?? null }),
  cancelPkceLogin: () => call<void>("cancel_pkce_login"),
  loginWithPat: (org: string, pat: string) => call<LoginResultDto>("login_with_pat", { org, pat }),
  logout: (org?: string | null) => call<void>("logout", { org: org ?? null }),
  getAccount: () => call<AccountDto | null>("get_account"),
  listOrganizations: () => call<OrganizationDto[]>("list_organizations"),
  listProjects: (org: string) => call<ProjectDto[]>("list_projects", { org }),
  getWorkspaceSelection: () => call<WorkspaceSelectionDto | null>("get_workspace_selection"),
  setWorkspaceSelection: (organizationId: string, projectId: string) =>
    call<WorkspaceSelectionDto>("set_workspace_selection", { selection: { organizationId, projectId } }),

  // Pull requests
  listPullRequests: (org: string, project: string, filter: PrListFilter) =>
    call<PrListItemDto[]>("list_pull_requests", { org, project, filter }),
  getPrSidebarSummary: (org: string, project: string) => call<PrSidebarSummaryDto>("get_pr_sidebar_summary", { org, project }),
  refreshPullRequests: (org: string, project: string, filter: PrListFilter) =>
    call<PrListItemDto[]>("refresh_pull_requests", { org, project, filter }),
  getPullRequest: (org: string, repoId: string, prId: Id) => call("get_pull_request", { org, repoId, prId }),
  getPullRequestFresh: (org: string, repoId: string, prId: Id) => call("get_pull_request_fresh", { org, repoId, prId }),
  getPrCompletionReadiness: (org: string, project: string, repoId: string, prId: Id, expectedSourceCommitId: string) =>
    call("get_pr_completion_readiness", { org, project, repoId, prId, expectedSourceCommitId }),
  getPullRequestFiles: (org: string, repoId: string, prId: Id) => call("get_pull_request_files", { org, repoId, prId }),
  getPullRequestDiff: (org: string, repoId: string, prId: Id, path: string) =>
    call("get_pull_request_diff", { org, repoId, prId, path }),
  votePullRequest: (org: string, repoId: string, prId: Id, vote: string) => call("vote_pull_request", { org, repoId, prId, vote }),
  completePullRequest: (org: string, repoId: string, prId: Id, options: unknown) =>
    call("complete_pull_request", { org, repoId, prId, options }),
  commentPullRequest: (org: string, repoId: string, prId: Id, content: string) =>
    call("comment_pull_request", { org, repoId, prId, content }),
  listPrThreads: (org: string, repoId: string, prId: Id) => call("list_pr_threads", { org, repoId, prId }),
  replyPrThread: (org: string, repoId: string, prId: Id, threadId: Id, parentCommentId: Id, content: string) =>
    call("reply_pr_thread", { org, repoId, prId, threadId, parentCommentId, content }),
  getPrReviewProgress: (org: string, project: string, repoId: string, prId: Id, iterationId: Id) =>
    call("get_pr_review_progress", { org, project, repoId, prId, iterationId }),
  setPrReviewProgress: (org: string, project: string, repoId: string, prId: Id, iterationId: Id, viewedPaths: string[]) =>
    call("set_pr_review_progress", { org, project, repoId, prId, iterationId, viewedPaths }),
  getCommentPresets: () => call("get_comment_presets"),
  setCommentPresets: (presets: unknown) => call("set_comment_presets", { presets }),

  // Pipelines and builds
  listPipelines: (org: string, project: string) => call("list_pipelines", { org, project }),
  listPipelineRuns: (org: string, project: string, pipelineId: Id) => call("list_pipeline_runs", { org, project, pipelineId }),
  getBuildTimeline: (org: string, project: string, buildId: Id) => call("get_build_timeline", { org, project, buildId }),
  getFailureLogPreview: (org: string, project: string, buildId: Id, recordId: string) =>
    call("get_failure_log_preview", { org, project, buildId, recordId }),
  listBuilds: (org: string, project: string, branch?: string | null) => call("list_builds", { org, project, branch: branch ?? null }),
  requeueBuild: (org: string, project: string, buildId: Id) => call("requeue_build", { org, project, buildId }),
  deleteBuild: (org: string, project: string, buildId: Id) => call<void>("delete_build", { org, project, buildId }),
  setWatchTargets: (org?: string | null, project?: string | null, branch?: string | null, targets?: unknown) =>
    call<void>("set_watch_targets", { targets: targets ?? null, org: org ?? null, project: project ?? null, branch: branch ?? null }),

  // Tray and windows
  openExternal: (url: string) => call<void>("open_external", { url }),
  getBadgeCount: () => call<number>("get_badge_count"),
  setTrayWorkspace: (org?: string | null, project?: string | null) =>
    call<void>("set_tray_workspace", { org: org ?? null, project: project ?? null }),
  getTraySnapshot: () => call<TraySnapshotDto>("get_tray_snapshot"),
  openMainWindow: (target?: Partial<PrRef> | null) =>
    call<void>("open_main_window", { prId: target?.prId ?? null, repoId: target?.repoId ?? null, project: target?.project ?? null }),
  quitApp: () => call<void>("quit_app"),

  // Settings and updates
  getSettings: () => call<SettingsDto>("get_settings"),
  setPersonalization: (personalization: PersonalizationPreference) =>
    call<PersonalizationDto>("set_personalization", { personalization }),
  getCacheStatus: () => call<CacheStatusDto>("get_cache_status"),
  setCacheEnabled: (enabled: boolean) => call("set_cache_enabled", { enabled }),
  clearCache: (org?: string | null) => call<void>("clear_cache", { org: org ?? null }),
  setPollInterval: (seconds: number | null) => call<void>("set_poll_interval", { seconds }),
  setWatchTargetPrefs: (targets: unknown) => call<void>("set_watch_target_prefs", { targets }),
  checkForUpdates: () => call<UpdateInfoDto>("check_for_updates"),
  installUpdate: (updateId: string) => call<void>("install_update", { updateId }),
} as const satisfies Record<string, (...args: never[]) => Promise<unknown>>;
