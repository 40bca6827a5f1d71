import { useQueries, useQueryClient, type UseQueryResult } from "@tanstack/react-query";
import { useMemo } from "react";
import type { PrListItemDto } from "../api/types";
import { useCurrentRepositoryScope } from "../data/use-current-scope";
import { PR_FILTER_TABS } from "./pr-format";
import { prListKey, readPrList, type PrListSource } from "./pr-list-reads";

export const PR_LIST_POLL_MS = 30_000;

export function usePrListSource(org: string, project: string, repository: { repoId: string } | null): PrListSource {
  const scope = useCurrentRepositoryScope();
  const repoId = repository?.repoId ?? null;
  return useMemo(
    () => (repoId !== null && scope ? { kind: "repository", scope, repoId } : { kind: "project", org, project }),
    [org, project, repoId, scope],
  );
}

// All three tabs are read at once: each tab shows its count.
export function usePrLists(source: PrListSource, enabled: boolean, polling: boolean): UseQueryResult<PrListItemDto[]>[] {
  const client = useQueryClient();
  return useQueries({
    queries: PR_FILTER_TABS.map(({ filter }) => ({
      queryKey: prListKey(source, filter),
      queryFn: ({ signal }: { signal: AbortSignal }) => readPrList(client, source, filter, signal),
      enabled,
      refetchInterval: polling ? PR_LIST_POLL_MS : (false as const),
      ...(source.kind === "repository" ? { retry: false } : {}),
    })),
  });
}
