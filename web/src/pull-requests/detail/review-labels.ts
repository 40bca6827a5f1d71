import type { BadgeVariant } from "../../ui/badge";
import type { FileChangeType, ReviewerVoteWord, VoteWord } from "../../api/review-types";

export const CHANGE_TYPE_LABELS: Readonly<Record<FileChangeType, string>> = {
  add: "common.message.add",
  edit: "common.message.edit",
  delete: "common.message.delete",
  rename: "common.message.renamed",
};

export const REVIEWER_VOTES: Readonly<Record<ReviewerVoteWord, { variant: BadgeVariant; label: string }>> = {
  approved: { variant: "success", label: "common.message.approve" },
  approved_with_suggestions: { variant: "success", label: "common.message.approveWithSuggestions" },
  rejected: { variant: "failure", label: "common.message.reject" },
  waiting_for_author: { variant: "running", label: "common.message.waitForAuthor" },
  no_vote: { variant: "outline", label: "common.message.noVote" },
};

// Button order; the code is how `myVote` reports the vote.
// `cast` names the vote once it is the user's own: "Approved", not "Approve completed".
export const VOTES: readonly { word: VoteWord; code: number; label: string; cast: string; variant: "approve" | "outline" | "destructive" }[] = [
  { word: "approved", code: 10, label: "common.message.approve", cast: "pr.votedApprove", variant: "approve" },
  { word: "approved_with_suggestions", code: 5, label: "common.message.approveWithSuggestions", cast: "pr.votedApproveWithSuggestions", variant: "outline" },
  { word: "waiting_for_author", code: -5, label: "common.message.waitForAuthor", cast: "pr.votedWaitForAuthor", variant: "outline" },
  { word: "rejected", code: -10, label: "common.message.reject", cast: "pr.votedReject", variant: "destructive" },
];

export const APPROVED_CODE = 10;

export function voteLabelOfCode(code: number | undefined): string {
  return VOTES.find((vote) => vote.code === (code ?? 0))?.label ?? "common.message.noVote";
}

export const THREAD_STATUS_LABELS: Readonly<Record<string, string>> = {
  active: "common.message.inProgress",
  fixed: "common.message.fixed",
  wont_fix: "common.message.wonTFix",
  closed: "common.message.closed",
  by_design: "common.message.byDesign",
  pending: "common.message.pendingVariant3",
  unknown: "common.message.unknownStatus",
};

export const MERGE_STRATEGIES = [
  { value: "no_fast_forward", label: "Merge commit", description: "common.message.createAMergeCommitPreservingBranchHistory" },
  { value: "squash", label: "Squash", description: "common.message.combineThePrChangesIntoASingleCommit" },
  { value: "rebase", label: "Rebase and fast-forward", description: "common.message.rebaseTheSourceAndFastForwardTheTarget" },
  { value: "rebase_merge", label: "Rebase with merge commit", description: "common.message.rebaseTheSourceAndCreateAMergeCommit" },
] as const;

export const TEXT_LIMIT = 4_000;

export function codePointLength(text: string): number {
  return [...text].length;
}
