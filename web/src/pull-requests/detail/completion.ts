import { localizeCommandError, type CommandError } from "../../api/command-error";
import { translate } from "../../i18n/text";
import type { CompletePullRequestDto, CompletionResultDto, PrDetailDto } from "../../api/review-types";

export type CompletionOutcome =
  | { kind: "failed"; error: CommandError }
  | { kind: "completed"; mergeCommitId: string | null }
  | { kind: "pending" };

export const PR_COMPLETE_UNKNOWN = "PR_COMPLETE_UNKNOWN";

// A failure the view itself decides on; its texts follow the language at every read.
export function completionFailure(code: string, messageKey: string, hintKey: string, retryable: boolean): CommandError {
  return localizeCommandError({ code, message: translate(messageKey), hint: translate(hintKey), retryable, messageKey, hintKey });
}

const FAILURES: readonly { when: (detail: PrDetailDto) => boolean; code: string; message: string; hint: string; retryable: boolean }[] = [
  {
    when: (d) => d.mergeStatus === "conflicts",
    code: "PR_MERGE_CONFLICT",
    message: "common.message.mergeConflictsPreventPrCompletion",
    hint: "common.message.resolveConflictsInAzureDevops",
    retryable: false,
  },
  {
    when: (d) => d.mergeStatus === "rejected_by_policy",
    code: "PR_POLICY_REJECTED",
    message: "common.message.azureDevopsPoliciesRejectedPrCompletion",
    hint: "common.message.checkRequiredPoliciesAndReviews",
    retryable: false,
  },
  {
    when: (d) => d.mergeStatus === "failure" || d.status === "abandoned",
    code: "PR_COMPLETE_FAILED",
    message: "common.message.prCompletionFailedInAzureDevops",
    hint: "common.message.checkTheRemoteStatus",
    retryable: true,
  },
];

export function classifyCompletion(detail: PrDetailDto): CompletionOutcome {
  const failure = FAILURES.find((row) => row.when(detail));
  if (failure) return { kind: "failed", error: completionFailure(failure.code, failure.message, failure.hint, failure.retryable) };
  if (detail.status === "completed" && (detail.mergeStatus === "succeeded" || detail.mergeStatus === "not_set")) {
    return { kind: "completed", mergeCommitId: detail.mergeCommitId ?? null };
  }
  return { kind: "pending" };
}

export const COMPLETION_POLLS = 30;
export const COMPLETION_POLL_MS = 1_000;
const FAILED_READS_IN_A_ROW = 3;

export interface CompletionSteps {
  complete: (options: CompletePullRequestDto) => Promise<CompletionResultDto>;
  readFresh: () => Promise<PrDetailDto>;
  sleep: (ms: number) => Promise<void>;
  // False once the pull request or account on screen changed: the answer is then dropped.
  stillCurrent: () => boolean;
  onQueued: () => void;
}

export type CompletionRun = { kind: "completed"; mergeCommitId: string | null } | { kind: "failed"; error: CommandError } | { kind: "dropped" };

function mayStillBeInProgress(): CommandError {
  return completionFailure(
    PR_COMPLETE_UNKNOWN,
    "common.message.prCompletionMayStillBeInProgress",
    "common.message.refreshTheRemoteStatusInsteadOfCompletingAgain",
    false,
  );
}

// Sends the completion and, when Azure DevOps only queued it, reads the pull request until it
// reports the merge; a request failure is thrown to the caller.
export async function runCompletion(options: CompletePullRequestDto, steps: CompletionSteps): Promise<CompletionRun> {
  const answer = await steps.complete(options);
  if (answer.state === "completed") return { kind: "completed", mergeCommitId: answer.mergeCommitId ?? null };
  if (!steps.stillCurrent()) return { kind: "dropped" };
  steps.onQueued();
  let failedReads = 0;
  for (let poll = 0; poll < COMPLETION_POLLS; poll += 1) {
    await steps.sleep(COMPLETION_POLL_MS);
    if (!steps.stillCurrent()) return { kind: "dropped" };
    let detail: PrDetailDto;
    try {
      detail = await steps.readFresh();
    } catch (reason) {
      const error = reason as CommandError;
      if (typeof error?.code === "string" && error.code.startsWith("PR_")) return { kind: "failed", error };
      failedReads += 1;
      if (failedReads >= FAILED_READS_IN_A_ROW) break;
      continue;
    }
    failedReads = 0;
    const outcome = classifyCompletion(detail);
    if (outcome.kind !== "pending") return outcome;
  }
  return { kind: "failed", error: mayStillBeInProgress() };
}
