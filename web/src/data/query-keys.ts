import type { RepositoryScopeDto } from "../api/types";

type Scope = RepositoryScopeDto | null | undefined;

// Families built from a scope key it by account, organisation id and project id; never by name.
const scoped = (scope: Scope) => [scope?.accountId, scope?.orgId, scope?.projectId] as const;

export const QueryKeys = {
  workItemsRoot: ["work-items"] as const,
  workItems: (scope: Scope, assignmentScope: string) => ["work-items", ...scoped(scope), assignmentScope] as const,
  workItemDetail: (scope: Scope, id: number) => ["work-item", ...scoped(scope), id] as const,
  workItemComments: (scope: Scope, id: number) => ["work-item-comments", ...scoped(scope), id] as const,
  workItemUpdates: (scope: Scope, id: number) => ["work-item-updates", ...scoped(scope), id] as const,
  workItemLinksRoot: ["work-item-links"] as const,
  workItemLinks: (scope: Scope, sourceId: number, sourceRevision: number, offset: number) =>
    ["work-item-links", ...scoped(scope), sourceId, sourceRevision, offset] as const,
  workItemLinkPreviewRoot: ["work-item-link-preview"] as const,
  workItemLinkPreview: (scope: Scope, sourceId: number, sourceRevision: number, relationIndex: number) =>
    ["work-item-link-preview", ...scoped(scope), sourceId, sourceRevision, relationIndex] as const,
  prCreationBranches: (scope: RepositoryScopeDto, repoId: string, search: string, cursor: string | null) =>
    ["pr-creation-branches", ...scoped(scope), repoId, search, cursor] as const,
  repositories: (scope: Scope) => ["repositories", ...scoped(scope)] as const,
  repositoryPins: (scope: Scope) => ["repository-pins", ...scoped(scope)] as const,
  repositoryDetailRoot: ["repository-detail"] as const,
  repositoryDetail: (scope: Scope, repoId: string) => ["repository-detail", ...scoped(scope), repoId] as const,
  repositoryBranchesRoot: ["repository-branches"] as const,
  repositoryBranches: (scope: Scope, repoId: string) => ["repository-branches", ...scoped(scope), repoId] as const,
  repositoryPrRoot: ["repository-pull-requests"] as const,
  repositoryPrList: (scope: RepositoryScopeDto, repoId: string, filter: string) =>
    ["repository-pull-requests", ...scoped(scope), repoId, filter] as const,
  workspacePreferenceRoot: ["workspace-selection"] as const,
  workspacePreference: (accountId: string) => ["workspace-selection", accountId] as const,
  organizations: (accountId: string) => ["organizations", accountId] as const,
  projects: (accountId: string, orgId: string) => ["projects", accountId, orgId] as const,
  pipelineOverviewRoot: ["pipelines"] as const,
  pipelineOverview: (accountId: string, org: string, project: string) => ["pipelines", accountId, org, project] as const,
  pipelineRunsRoot: ["pipeline-runs"] as const,
  pipelineRunsScope: (org: string, project: string) => ["pipeline-runs", org, project] as const,
  pipelineRuns: (org: string, project: string, pipelineId: number) => ["pipeline-runs", org, project, pipelineId] as const,
  buildTimelineRoot: ["build-timeline"] as const,
  buildTimelineScope: (org: string, project: string) => ["build-timeline", org, project] as const,
  buildTimeline: (org: string, project: string, buildId: number) => ["build-timeline", org, project, buildId] as const,
  buildLogPreview: (accountId: string, org: string, project: string, buildId: number, recordId: string) =>
    ["build-log-preview", accountId, org, project, buildId, recordId] as const,
  badgeCount: ["badge-count"] as const,
  badgeCountFor: (accountId: string, org: string, project: string) => ["badge-count", accountId, org, project] as const,
  prSidebarSummaryRoot: ["pr-sidebar-summary"] as const,
  prSidebarSummary: (accountId: string, org: string, project: string) =>
    ["pr-sidebar-summary", accountId, org, project] as const,
  prListRoot: ["pull-requests"] as const,
  prList: (org: string, project: string, filter: string) => ["pull-requests", org, project, filter] as const,
  prDetailRoot: ["pull-request"] as const,
  prDetail: (org: string, repoId: string, prId: number) => ["pull-request", org, repoId, prId] as const,
  prCompletionReadinessRoot: ["pr-completion-readiness"] as const,
  prCompletionReadiness: (accountId: string, org: string, project: string, repoId: string, prId: number, sourceCommitId: string) =>
    ["pr-completion-readiness", accountId, org, project, repoId, prId, sourceCommitId] as const,
  prThreadsRoot: ["pr-threads"] as const,
  prThreads: (accountId: string, org: string, repoId: string, prId: number) => ["pr-threads", accountId, org, repoId, prId] as const,
  prFiles: (org: string, repoId: string, prId: number) => ["pull-request-files", org, repoId, prId] as const,
  prDiff: (org: string, repoId: string, prId: number, iterationId: number, path: string) =>
    ["pull-request-diff", org, repoId, prId, iterationId, path] as const,
  prReviewProgress: (org: string, project: string, repoId: string, prId: number, iterationId: number) =>
    ["pr-review-progress", org, project, repoId, prId, iterationId] as const,
  commentPresetsRoot: ["comment-presets"] as const,
  commentPresets: (accountId: string) => ["comment-presets", accountId] as const,
  buildsRoot: ["builds"] as const,
  builds: (org: string, project: string) => ["builds", org, project] as const,
} as const;

// Everything here belongs to the signed-in account and its workspace, so sign-out removes it.
export const WORKSPACE_QUERY_ROOTS: ReadonlySet<string> = new Set([
  "pr-creation-branches",
  "repositories",
  "repository-pins",
  "repository-detail",
  "repository-branches",
  "repository-pull-requests",
  "pipelines",
  "pipeline-runs",
  "build-timeline",
  "build-log-preview",
  "organizations",
  "workspace-selection",
  "projects",
  "pull-requests",
  "pull-request",
  "pull-request-files",
  "pull-request-diff",
  "pr-threads",
  "pr-review-progress",
  "comment-presets",
  "builds",
  "badge-count",
  "pr-sidebar-summary",
  "work-items",
  "work-item",
  "work-item-comments",
  "work-item-updates",
  "work-item-links",
  "work-item-link-preview",
]);
