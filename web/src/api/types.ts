// Payloads of the commands the foundation reads; the other commands' payloads stay `unknown`
// until a view that reads them declares them.

export interface AppInfoDto {
  name: string;
  version: string;
  buildNumber: string;
  channel: string;
  architecture: string;
}

export interface UpdateInfoDto {
  available: boolean;
  currentVersion: string;
  latestVersion: string | null;
  notes: string | null;
  publishedAt: string | null;
  updateId: string | null;
}

// The payload of the `update-progress` event.
export interface UpdateProgressDto {
  updateId: string;
  phase: "downloading" | "installing" | "failed";
  downloadedBytes: number;
  totalBytes: number | null;
  errorCode: string | null;
}

export interface OrganizationDto {
  name: string;
  id: string;
  url?: string;
}

export interface ProjectDto {
  id: string;
  name: string;
  orgName: string;
}

export type AuthMethod = "entra_device_code" | "entra_pkce" | "pat";

export interface AccountDto {
  id: string;
  displayName: string;
  authMethod: AuthMethod;
  organizations: OrganizationDto[];
  // The stored sign-in's account, answered while the network is gone.
  offline: boolean;
  // No keyring kept the sign-in: it ends when the program does.
  sessionOnly: boolean;
}

export interface LoginResultDto {
  state: "success";
  account: AccountDto;
}

export interface WorkspaceSelectionDto {
  organizationId: string;
  projectId: string;
}

export type LocalePreference = "system" | "ko" | "en";
export type ThemePreference = "system" | "light" | "dark";
export type EditorFont = "system_mono" | "cascadia_mono" | "consolas" | "jetbrains_mono" | "fira_code";
export type EditorLineHeight = "compact" | "normal" | "relaxed";

export interface PersonalizationPreference {
  locale: LocalePreference;
  theme: ThemePreference;
  editorFont: EditorFont;
  editorFontSizePx: number;
  editorLineHeight: EditorLineHeight;
}

export interface PersonalizationDto extends PersonalizationPreference {
  effectiveLocale: "ko" | "en";
}

export interface CacheStatusDto {
  enabled: boolean;
  stale: boolean;
  degraded: boolean;
}

export interface SettingsDto {
  personalization: PersonalizationDto;
  cache: CacheStatusDto;
  pollIntervalSecs: number | null;
  watchTargets: unknown[];
}

export interface RepositoryDetailDto {
  id: string;
  name: string;
  projectId: string;
  projectName: string;
  defaultBranch?: string | null;
  isDisabled: boolean;
  isInMaintenance: boolean;
  webUrl?: string | null;
  cloneUrl?: string | null;
}

export interface BranchDto {
  name: string;
  objectId: string;
  isDefault: boolean;
  isLocked: boolean;
}

export interface BranchListDto {
  branches: BranchDto[];
  fetchedAt: string;
  truncated: boolean;
}

export interface RepositoryScopeDto {
  accountId: string;
  orgId: string;
  orgName: string;
  projectId: string;
}

export interface PrSidebarSummaryDto {
  totalActive: number;
  awaitingMyVote: number;
  updatedAt: string;
}

export type PrListFilter = "assigned_to_me" | "created_by_me" | "all_active";
export type PrStatus = "active" | "completed" | "abandoned";
export type PrBuildStatus = "none" | "in_progress" | "succeeded" | "failed";

export interface PrListItemDto {
  id: number;
  title: string;
  author: string;
  sourceBranch: string;
  targetBranch: string;
  status: PrStatus;
  buildStatus: PrBuildStatus;
  approvedCount: number;
  reviewerCount: number;
  createdAt: string;
  repoId: string;
  repositoryName: string;
  project: string;
  webUrl: string;
  awaitingMyVote: boolean;
}

export interface PrRef {
  prId: number;
  repoId: string;
  project: string;
}

export interface BuildDto {
  id: number;
  pipelineId: number;
  [field: string]: unknown;
}

export interface PrCountPayload {
  count: number;
}

export interface TrayBuildDto extends BuildDto {
  pipelineName: string;
  buildNumber: string;
  branch: string;
  canRequeue: boolean;
}

export interface TraySnapshotDto {
  org: string | null;
  project: string | null;
  badgeCount?: number;
  pullRequests?: PrListItemDto[];
  failedBuilds?: TrayBuildDto[];
}

export interface RepositoryDto {
  id: string;
  name: string;
  defaultBranch?: string | null;
  isDisabled?: boolean;
  [field: string]: unknown;
}

export interface RepositoryListDto {
  repositories: RepositoryDto[];
  fetchedAt: string;
}

export interface RepositoryPinsDto {
  repositoryIds: string[];
  persisted: boolean;
}
