import type { PrListItemDto } from "./types";

// Payloads of the review commands, as far as the detail view reads them.

export type ReviewerVoteWord = "approved" | "approved_with_suggestions" | "no_vote" | "waiting_for_author" | "rejected";
export type VoteWord = Exclude<ReviewerVoteWord, "no_vote">;

export interface ReviewerDto {
  id: string;
  displayName: string;
  vote: ReviewerVoteWord;
  isRequired: boolean;
}

export interface PrDetailDto extends PrListItemDto {
  description?: string | null;
  reviewers: ReviewerDto[];
  isDraft: boolean;
  sourceCommitId?: string | null;
  mergeStatus: string;
  mergeCommitId?: string | null;
  myVote?: number;
}

export type FileChangeType = "add" | "edit" | "delete" | "rename";

export interface ChangedFileDto {
  path: string;
  changeType: FileChangeType;
  addedLines: number;
  deletedLines: number;
}

export interface ChangedFilesDto {
  iterationId: number;
  files: ChangedFileDto[];
}

export type DiffLineKind = "added" | "deleted" | "context";

export interface DiffHunkDto {
  oldStart: number;
  newStart: number;
  lines: { kind: DiffLineKind; content: string }[];
}

export interface FileDiffDto {
  path: string;
  hunks: DiffHunkDto[];
}

export interface ReviewProgressDto {
  iterationId: number;
  viewedPaths: string[];
  persisted: boolean;
}

export interface CommentAuthorDto {
  id: string;
  displayName: string;
}

export interface PrThreadCommentDto {
  id: number;
  parentCommentId: number;
  author?: CommentAuthorDto | null;
  content: string;
  publishedAt?: string | null;
  updatedAt?: string | null;
  kind: "text" | "system" | "code_change" | "unknown";
  deleted: boolean;
  truncated: boolean;
}

export interface PrThreadDto {
  id: number;
  status: string;
  comments: PrThreadCommentDto[];
  replyAllowed: boolean;
  rootCommentId: number;
}

export interface PrThreadListDto {
  threads: PrThreadDto[];
  fetchedAt: string;
}

export type ReadinessState = "waiting" | "ready" | "blocked" | "unknown";

export interface PolicyBlockerDto {
  kind: string;
  policyName: string;
  message: string;
}

export interface CompletionReadinessDto {
  state: ReadinessState;
  sourceCommitId: string;
  blockers: PolicyBlockerDto[];
  checkedAt: string;
}

export type MergeStrategy = "no_fast_forward" | "squash" | "rebase" | "rebase_merge";

export interface CompletePullRequestDto {
  expectedSourceCommitId: string;
  mergeStrategy: MergeStrategy;
  deleteSourceBranch: boolean;
  transitionWorkItems: boolean;
}

export interface CompletionResultDto {
  prId: number;
  state: "queued" | "completed";
  status: string;
  mergeStatus: string;
  mergeCommitId?: string | null;
}
