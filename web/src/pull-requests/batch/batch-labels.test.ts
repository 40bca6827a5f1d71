import { afterEach, describe, expect, it } from "vitest";
import { catalogs } from "../../i18n/catalogs";
import { setLocale } from "../../i18n/locale-store";
import type { BatchItem } from "./batch-controller";
import { itemMessage } from "./batch-labels";

afterEach(() => setLocale("ko"));

function item(status: BatchItem["status"], message: string): BatchItem {
  return {
    repoId: "r1", prId: 1, title: "t", repositoryName: "web", sourceBranch: "a", targetBranch: "main", sourceCommitId: null,
    currentVote: 0, status, message, reasonCode: null, retryAfterSeconds: null, retryable: false, stopQueue: false,
    networkFailure: false, cacheWarning: false,
  };
}

describe("batch result messages", () => {
  it.each([
    ["an approval's own 'Approved.' beside its status", "approved", catalogs.ko["batch.approved"], "", ""],
    ["the same text in English", "approved", catalogs.en["batch.approved"], "", ""],
    ["a reason beside an already approved status", "alreadyApproved", catalogs.ko["batch.already"], "You already approved this PR", "이미 승인했습니다"],
    ["a failure's message", "failed", catalogs.ko["errors.VOTE_CONFLICT"], catalogs.en["errors.VOTE_CONFLICT"], catalogs.ko["errors.VOTE_CONFLICT"]],
  ] as const)("%s", (_row, status, message, en, ko) => {
    setLocale("en");
    expect(itemMessage(item(status, message))).toBe(en);
    setLocale("ko");
    expect(itemMessage(item(status, message))).toBe(ko);
  });
});
