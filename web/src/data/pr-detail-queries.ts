import { queryOptions } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import { QueryKeys } from "./query-keys";
import type {
  ChangedFilesDto,
  CompletionReadinessDto,
  FileDiffDto,
  PrDetailDto,
  PrThreadListDto,
  ReviewProgressDto,
} from "../api/review-types";

export const THREAD_POLL_MS = 30_000;
export const READINESS_POLL_MS = 5_000;

export interface PrPlace {
  org: string;
  project: string;
  repoId: string;
  prId: number;
}

export function prDetailQuery({ org, repoId, prId }: PrPlace) {
  return queryOptions({
    queryKey: QueryKeys.prDetail(org, repoId, prId),
    queryFn: () => ApiClient.getPullRequest(org, repoId, prId) as Promise<PrDetailDto>,
    enabled: org !== "",
  });
}

export function prFilesQuery({ org, repoId, prId }: PrPlace) {
  return queryOptions({
    queryKey: QueryKeys.prFiles(org, repoId, prId),
    queryFn: () => ApiClient.getPullRequestFiles(org, repoId, prId) as Promise<ChangedFilesDto>,
    enabled: org !== "",
  });
}

export function prReviewProgressQuery({ org, project, repoId, prId }: PrPlace, iterationId: number | undefined) {
  return queryOptions({
    queryKey: QueryKeys.prReviewProgress(org, project, repoId, prId, iterationId ?? 0),
    queryFn: () => ApiClient.getPrReviewProgress(org, project, repoId, prId, iterationId!) as Promise<ReviewProgressDto>,
    enabled: org !== "" && iterationId !== undefined,
  });
}

export function prDiffQuery({ org, repoId, prId }: PrPlace, iterationId: number | undefined, path: string | null) {
  return queryOptions({
    queryKey: QueryKeys.prDiff(org, repoId, prId, iterationId ?? 0, path ?? ""),
    queryFn: () => ApiClient.getPullRequestDiff(org, repoId, prId, path!) as Promise<FileDiffDto>,
    enabled: org !== "" && iterationId !== undefined && path !== null,
  });
}

export function prThreadsQuery(accountId: string | null, { org, repoId, prId }: PrPlace, visible: boolean) {
  return queryOptions({
    queryKey: QueryKeys.prThreads(accountId ?? "", org, repoId, prId),
    queryFn: () => ApiClient.listPrThreads(org, repoId, prId) as Promise<PrThreadListDto>,
    enabled: !!accountId && org !== "",
    refetchInterval: visible ? THREAD_POLL_MS : false,
  });
}

export function prReadinessQuery(accountId: string | null, { org, project, repoId, prId }: PrPlace, detail: PrDetailDto | undefined) {
  const sourceCommitId = detail?.sourceCommitId ?? "";
  return queryOptions({
    queryKey: QueryKeys.prCompletionReadiness(accountId ?? "", org, project, repoId, prId, sourceCommitId),
    queryFn: () => ApiClient.getPrCompletionReadiness(org, project, repoId, prId, sourceCommitId) as Promise<CompletionReadinessDto>,
    // A draft cannot be completed: there is nothing to ask.
    enabled: !!accountId && org !== "" && detail?.status === "active" && !detail.isDraft && sourceCommitId !== "",
    // Only a `waiting` answer is expected to change by itself; the query client skips hidden windows.
    refetchInterval: (query) => (query.state.data?.state === "waiting" ? READINESS_POLL_MS : false),
    refetchOnWindowFocus: true,
  });
}
