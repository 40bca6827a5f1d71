import { beforeAll, describe, expect, it, vi } from "vitest";
import { catalogs } from "../../i18n/catalogs";
import { setLocale } from "../../i18n/locale-store";
import { classifyCompletion, COMPLETION_POLLS, runCompletion, type CompletionSteps } from "./completion";
import type { CompletePullRequestDto, PrDetailDto } from "../../api/review-types";

function detail(status: string, mergeStatus: string, mergeCommitId: string | null = null): PrDetailDto {
  return { status, mergeStatus, mergeCommitId } as unknown as PrDetailDto;
}

describe("classifyCompletion", () => {
  beforeAll(() => setLocale("en"));

  it.each([
    { status: "active", merge: "conflicts", outcome: "failed", code: "PR_MERGE_CONFLICT", key: "mergeConflictsPreventPrCompletion", retryable: false },
    // The conflict is tested before the completed status.
    { status: "completed", merge: "conflicts", outcome: "failed", code: "PR_MERGE_CONFLICT", key: "mergeConflictsPreventPrCompletion", retryable: false },
    { status: "active", merge: "rejected_by_policy", outcome: "failed", code: "PR_POLICY_REJECTED", key: "azureDevopsPoliciesRejectedPrCompletion", retryable: false },
    { status: "active", merge: "failure", outcome: "failed", code: "PR_COMPLETE_FAILED", key: "prCompletionFailedInAzureDevops", retryable: true },
    { status: "abandoned", merge: "succeeded", outcome: "failed", code: "PR_COMPLETE_FAILED", key: "prCompletionFailedInAzureDevops", retryable: true },
    { status: "completed", merge: "succeeded", outcome: "completed" },
    { status: "completed", merge: "not_set", outcome: "completed" },
    { status: "completed", merge: "queued", outcome: "pending" },
    { status: "active", merge: "succeeded", outcome: "pending" },
  ])("$status / $merge is $outcome", ({ status, merge, outcome, code, key, retryable }) => {
    const result = classifyCompletion(detail(status, merge, "abcdef0123"));
    expect(result.kind).toBe(outcome);
    if (result.kind === "failed") {
      expect(result.error).toMatchObject({ code, retryable, message: catalogs.en[`common.message.${key}`] });
    }
    if (result.kind === "completed") expect(result.mergeCommitId).toBe("abcdef0123");
  });

  it("words a failure in the language of the moment it is read", () => {
    const result = classifyCompletion(detail("active", "conflicts"));
    setLocale("ko");
    expect(result.kind === "failed" && result.error.message).toBe(catalogs.ko["common.message.mergeConflictsPreventPrCompletion"]);
    setLocale("en");
  });
});

const OPTIONS: CompletePullRequestDto = { expectedSourceCommitId: "c".repeat(40), mergeStrategy: "squash", deleteSourceBranch: false, transitionWorkItems: false };

function steps(reads: (() => PrDetailDto)[], extra: Partial<CompletionSteps> = {}) {
  const readFresh = vi.fn(async () => {
    const next = reads.shift();
    if (!next) return detail("active", "queued");
    return next();
  });
  const sleep = vi.fn(async () => {});
  const all: CompletionSteps = {
    complete: async () => ({ prId: 7, state: "queued", status: "active", mergeStatus: "queued" }),
    readFresh,
    sleep,
    stillCurrent: () => true,
    onQueued: vi.fn(),
    ...extra,
  };
  return { all, readFresh, sleep };
}

const offline = () => {
  throw { code: "NETWORK_OFFLINE", message: "offline", retryable: true, hint: null };
};

describe("runCompletion", () => {
  it("ends at once when the answer is completed", async () => {
    const { all, readFresh } = steps([], {
      complete: async () => ({ prId: 7, state: "completed", status: "completed", mergeStatus: "succeeded", mergeCommitId: "1234567890ab" }),
    });
    expect(await runCompletion(OPTIONS, all)).toEqual({ kind: "completed", mergeCommitId: "1234567890ab" });
    expect(readFresh).not.toHaveBeenCalled();
  });

  it("polls a queued completion until the merge shows", async () => {
    const { all, readFresh } = steps([() => detail("active", "queued"), () => detail("completed", "succeeded", "feed")]);
    expect(await runCompletion(OPTIONS, all)).toEqual({ kind: "completed", mergeCommitId: "feed" });
    expect(readFresh).toHaveBeenCalledTimes(2);
    expect(all.onQueued).toHaveBeenCalledOnce();
  });

  it("gives up after the last poll with an unknown outcome", async () => {
    const { all, readFresh, sleep } = steps([]);
    const run = await runCompletion(OPTIONS, all);
    expect(run).toMatchObject({ kind: "failed", error: { code: "PR_COMPLETE_UNKNOWN", retryable: false } });
    expect(readFresh).toHaveBeenCalledTimes(COMPLETION_POLLS);
    expect(sleep).toHaveBeenCalledWith(1_000);
  });

  it("stops after three failed reads in a row, but a good read resets the count", async () => {
    const { all, readFresh } = steps([offline, offline, () => detail("active", "queued"), offline, offline, offline]);
    expect(await runCompletion(OPTIONS, all)).toMatchObject({ kind: "failed", error: { code: "PR_COMPLETE_UNKNOWN" } });
    expect(readFresh).toHaveBeenCalledTimes(6);
  });

  it("ends with a read failure of the pull request's own codes", async () => {
    const notFound = () => {
      throw { code: "PR_NOT_FOUND", message: "gone", retryable: false, hint: null };
    };
    const { all, readFresh } = steps([offline, notFound]);
    expect(await runCompletion(OPTIONS, all)).toMatchObject({ kind: "failed", error: { code: "PR_NOT_FOUND" } });
    expect(readFresh).toHaveBeenCalledTimes(2);
  });

  it("ends with the classified failure of a read", async () => {
    const { all } = steps([() => detail("active", "conflicts")]);
    expect(await runCompletion(OPTIONS, all)).toMatchObject({ kind: "failed", error: { code: "PR_MERGE_CONFLICT" } });
  });

  it("drops the answer once the screen moved on", async () => {
    let current = true;
    const { all, readFresh } = steps([() => ((current = false), detail("active", "queued"))], { stillCurrent: () => current });
    expect(await runCompletion(OPTIONS, all)).toEqual({ kind: "dropped" });
    expect(readFresh).toHaveBeenCalledOnce();
  });
});
