// The real pull request detail view over a bridge that answers from memory, so that what is
// measured is the page's own work: a file of 20,000 diff lines chosen in the tree.
import { QueryClientProvider } from "@tanstack/react-query";
import { createRoot } from "react-dom/client";
import { createQueryClient } from "../../web/src/data/query-client";
import { setLocale } from "../../web/src/i18n/locale-store";
import { PullRequestDetailView } from "../../web/src/pull-requests/detail/PullRequestDetailView";
import type { ChangedFilesDto, FileDiffDto, PrDetailDto } from "../../web/src/api/review-types";
import { useWorkspaceStore } from "../../web/src/stores/workspace-store";
import "./detail.css";
import { BIG_MARKER, bigDiff, SMALL_MARKER } from "./big-diff";

const SMALL_PATH = "src/small.ts";
const BIG_PATH = "src/big.ts";
const diffs: Record<string, FileDiffDto> = {
  [SMALL_PATH]: { path: SMALL_PATH, hunks: [{ oldStart: 1, newStart: 1, lines: [{ kind: "added", content: `${SMALL_MARKER}·1` }] }] },
  [BIG_PATH]: bigDiff(BIG_PATH, BIG_MARKER),
};
const detail: PrDetailDto = {
  id: 1, title: "A large change", author: "Bench", sourceBranch: "feature/large", targetBranch: "main", status: "active",
  buildStatus: "succeeded", approvedCount: 0, reviewerCount: 0, createdAt: "2026-12-15T06:00:00+00:00", repoId: "r1",
  repositoryName: "bench", project: "Bench", webUrl: "http://127.0.0.1/", awaitingMyVote: false, description: "",
  isDraft: false, sourceCommitId: "a".repeat(40), mergeStatus: "succeeded", myVote: 0, reviewers: [],
};
const files: ChangedFilesDto = {
  iterationId: 1,
  files: [
    { path: SMALL_PATH, changeType: "edit", addedLines: 0, deletedLines: 0 },
    { path: BIG_PATH, changeType: "edit", addedLines: 0, deletedLines: 0 },
  ],
};
const answers: Record<string, (args: Record<string, unknown>) => unknown> = {
  get_pull_request: () => detail,
  get_account: () => ({ id: "a1", displayName: "Bench", authMethod: "pat", organizations: [] }),
  get_pull_request_files: () => files,
  get_pull_request_diff: (args) => diffs[String(args.path)],
  get_pr_review_progress: () => ({ iterationId: 1, viewedPaths: [], persisted: true }),
  list_pr_threads: () => ({ threads: [], fetchedAt: new Date().toISOString() }),
  get_pr_completion_readiness: () => ({ state: "ready", sourceCommitId: "a".repeat(40), blockers: [], checkedAt: "t" }),
};

window.__BRINKEL_BRIDGE__ = {
  // The answer is copied as a real bridge's would be: it arrives as parsed JSON.
  invoke: async (cmd, argsJson) => {
    const answer = answers[cmd];
    return answer ? JSON.parse(JSON.stringify(answer(JSON.parse(argsJson)) ?? null)) : null;
  },
  listen: () => () => {},
};

setLocale("en");
useWorkspaceStore.setState({ org: "bench", project: "Bench", accountId: "a1" });
createRoot(document.getElementById("root")!).render(
  <QueryClientProvider client={createQueryClient()}>
    <main className="h-full overflow-auto p-4">
      <PullRequestDetailView prId={1} repoId="r1" project="Bench" onBack={() => {}} onApproved={async () => {}} onCompleted={async () => {}} announcement={null} onAnnounce={() => {}} />
    </main>
  </QueryClientProvider>,
);
