import type { CommandError } from "./command-error";

export interface PrCreationPrRefDto {
  prId: number;
  repoId: string;
  repoName: string;
  projectId: string;
  projectName: string;
}

export interface PrCreationBranchDto {
  refName: string;
  name: string;
  commitId: string;
  isDefault: boolean;
  isLocked: boolean;
}

export interface PrCreationBranchListDto {
  branches: PrCreationBranchDto[];
  nextCursor: string | null;
}

export type BlockedReason = "same_ref" | "no_new_commits" | "branch_missing" | "repository_unavailable";

export type PrCreationReadinessDto =
  | { state: "ready"; readinessId: string; expiresAt: string; sourceCommitId: string; targetCommitId: string; aheadCount: number }
  | { state: "blocked"; reason: BlockedReason | string }
  | { state: "existing"; prs: PrCreationPrRefDto[] };

export type PrCreationAttemptDto =
  | { state: "submitting"; attemptId: string }
  | { state: "created"; attemptId: string; pr: PrCreationPrRefDto; refreshRequired: boolean }
  | { state: "existing"; attemptId: string; prs: PrCreationPrRefDto[] }
  | { state: "unknown"; attemptId: string; checkedAt: string | null; noMatchObserved: boolean }
  | { state: "rejected" | "not_sent"; attemptId: string; error: CommandError };

export interface PrCreationLookupDto {
  kind: "readiness" | "attempt";
  id: string;
}
