import type { RepositoryScopeDto } from "../api/types";

type Scope = RepositoryScopeDto | null | undefined;

const workspaceRoots = new Set<string>();

// A family of the signed-in account and its workspace: sign-out removes it.
function workspaceFamily<const R extends string>(root: R): readonly [R] {
  workspaceRoots.add(root);
  return [root];
}

// A family of the program itself, kept across sign-ins.
function programFamily<const R extends string>(root: R): readonly [R] {
  return [root];
}

// Each family's first key element, written here and nowhere else.
const Roots = {
  account: programFamily("account"),
  settings: programFamily("settings"),
  appInfo: programFamily("app-info"),
  updateStatus: programFamily("update-status"),
  cacheStatus: programFamily("cache-status"),
  prCompletionReadiness: programFamily("pr-completion-readiness"),
  workItems: workspaceFamily("work-items"),
  workItem: workspaceFamily("work-item"),
  workItemComments: workspaceFamily("work-item-comments"),
  workItemUpdates: workspaceFamily("work-item-updates"),
  workItemLinks: workspaceFamily("work-item-links"),
  workItemLinkPreview: workspaceFamily("work-item-link-preview"),
  prCreationBranches: workspaceFamily("pr-creation-branches"),
  repositories: workspaceFamily("repositories"),
  repositoryPins: workspaceFamily("repository-pins"),
  repositoryDetail: workspaceFamily("repository-detail"),
  repositoryBranches: workspaceFamily("repository-branches"),
  repositoryPrs: workspaceFamily("repository-pull-requests"),
  workspaceSelection: workspaceFamily("workspace-selection"),
  organizations: workspaceFamily("organizations"),
  projects: workspaceFamily("projects"),
  pipelines: workspaceFamily("pipelines"),
  pipelineRuns: workspaceFamily("pipeline-runs"),
  buildTimeline: workspaceFamily("build-timeline"),
  buildLogPreview: workspaceFamily("build-log-preview"),
  badgeCount: workspaceFamily("badge-count"),
  prSidebarSummary: workspaceFamily("pr-sidebar-summary"),
  prs: workspaceFamily("pull-requests"),
  pr: workspaceFamily("pull-request"),
  prThreads: workspaceFamily("pr-threads"),
  prFiles: workspaceFamily("pull-request-files"),
  prDiff: workspaceFamily("pull-request-diff"),
  prReviewProgress: workspaceFamily("pr-review-progress"),
  commentPresets: workspaceFamily("comment-presets"),
  builds: workspaceFamily("builds"),
} as const;

// Families built from a scope key it by account, organisation id and project id; never by name.
const scoped = (scope: Scope) => [scope?.accountId, scope?.orgId, scope?.projectId] as const;

export const QueryKeys = {
  account: Roots.account,
  // The popover's own page asks only this; it follows whatever workspace the back end holds.
  traySnapshot: ["tray-snapshot"] as const,
  settings: Roots.settings,
  appInfo: Roots.appInfo,
  updateStatus: Roots.updateStatus,
  cacheStatus: Roots.cacheStatus,
  workItemsRoot: Roots.workItems,
  workItems: (scope: Scope, assignmentScope: string) => [...Roots.workItems, ...scoped(scope), assignmentScope] as const,
  workItemDetail: (scope: Scope, id: number) => [...Roots.workItem, ...scoped(scope), id] as const,
  workItemComments: (scope: Scope, id: number) => [...Roots.workItemComments, ...scoped(scope), id] as const,
  workItemUpdates: (scope: Scope, id: number) => [...Roots.workItemUpdates, ...scoped(scope), id] as const,
  workItemLinksRoot: Roots.workItemLinks,
  workItemLinks: (scope: Scope, sourceId: number, sourceRevision: number, offset: number) =>
    [...Roots.workItemLinks, ...scoped(scope), sourceId, sourceRevision, offset] as const,
  workItemLinkPreviewRoot: Roots.workItemLinkPreview,
  workItemLinkPreview: (scope: Scope, sourceId: number, sourceRevision: number, relationIndex: number) =>
    [...Roots.workItemLinkPreview, ...scoped(scope), sourceId, sourceRevision, relationIndex] as const,
  prCreationBranches: (scope: RepositoryScopeDto, repoId: string, search: string, cursor: string | null) =>
    [...Roots.prCreationBranches, ...scoped(scope), repoId, search, cursor] as const,
  repositories: (scope: Scope) => [...Roots.repositories, ...scoped(scope)] as const,
  repositoryPins: (scope: Scope) => [...Roots.repositoryPins, ...scoped(scope)] as const,
  repositoryDetailRoot: Roots.repositoryDetail,
  repositoryDetail: (scope: Scope, repoId: string) => [...Roots.repositoryDetail, ...scoped(scope), repoId] as const,
  repositoryBranchesRoot: Roots.repositoryBranches,
  repositoryBranches: (scope: Scope, repoId: string) => [...Roots.repositoryBranches, ...scoped(scope), repoId] as const,
  repositoryPrRoot: Roots.repositoryPrs,
  repositoryPrList: (scope: RepositoryScopeDto, repoId: string, filter: string) =>
    [...Roots.repositoryPrs, ...scoped(scope), repoId, filter] as const,
  workspacePreferenceRoot: Roots.workspaceSelection,
  workspacePreference: (accountId: string) => [...Roots.workspaceSelection, accountId] as const,
  organizations: (accountId: string) => [...Roots.organizations, accountId] as const,
  projects: (accountId: string, orgId: string) => [...Roots.projects, accountId, orgId] as const,
  pipelineOverviewRoot: Roots.pipelines,
  pipelineOverview: (accountId: string, org: string, project: string) => [...Roots.pipelines, accountId, org, project] as const,
  pipelineRunsRoot: Roots.pipelineRuns,
  pipelineRunsScope: (org: string, project: string) => [...Roots.pipelineRuns, org, project] as const,
  pipelineRuns: (org: string, project: string, pipelineId: number) => [...Roots.pipelineRuns, org, project, pipelineId] as const,
  buildTimelineRoot: Roots.buildTimeline,
  buildTimelineScope: (org: string, project: string) => [...Roots.buildTimeline, org, project] as const,
  buildTimeline: (org: string, project: string, buildId: number) => [...Roots.buildTimeline, org, project, buildId] as const,
  buildLogPreview: (accountId: string, org: string, project: string, buildId: number, recordId: string) =>
    [...Roots.buildLogPreview, accountId, org, project, buildId, recordId] as const,
  badgeCount: Roots.badgeCount,
  badgeCountFor: (accountId: string, org: string, project: string) => [...Roots.badgeCount, accountId, org, project] as const,
  prSidebarSummaryRoot: Roots.prSidebarSummary,
  prSidebarSummary: (accountId: string, org: string, project: string) => [...Roots.prSidebarSummary, accountId, org, project] as const,
  prListRoot: Roots.prs,
  prList: (org: string, project: string, filter: string) => [...Roots.prs, org, project, filter] as const,
  prDetailRoot: Roots.pr,
  prDetail: (org: string, repoId: string, prId: number) => [...Roots.pr, org, repoId, prId] as const,
  prCompletionReadinessRoot: Roots.prCompletionReadiness,
  prCompletionReadiness: (accountId: string, org: string, project: string, repoId: string, prId: number, sourceCommitId: string) =>
    [...Roots.prCompletionReadiness, accountId, org, project, repoId, prId, sourceCommitId] as const,
  prThreadsRoot: Roots.prThreads,
  prThreads: (accountId: string, org: string, repoId: string, prId: number) => [...Roots.prThreads, accountId, org, repoId, prId] as const,
  prFiles: (org: string, repoId: string, prId: number) => [...Roots.prFiles, org, repoId, prId] as const,
  prDiff: (org: string, repoId: string, prId: number, iterationId: number, path: string) =>
    [...Roots.prDiff, org, repoId, prId, iterationId, path] as const,
  prReviewProgress: (org: string, project: string, repoId: string, prId: number, iterationId: number) =>
    [...Roots.prReviewProgress, org, project, repoId, prId, iterationId] as const,
  commentPresetsRoot: Roots.commentPresets,
  commentPresets: (accountId: string) => [...Roots.commentPresets, accountId] as const,
  buildsRoot: Roots.builds,
  builds: (org: string, project: string) => [...Roots.builds, org, project] as const,
} as const;

export const WORKSPACE_QUERY_ROOTS: ReadonlySet<string> = workspaceRoots;
