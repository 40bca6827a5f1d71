import { useQueries, type UseQueryResult } from "@tanstack/react-query";
import { useMemo } from "react";
import type { PrListItemDto } from "../api/types";
import { useCurrentRepositoryScope } from "../data/use-current-scope";
import { PR_FILTER_TABS } from "./pr-format";
import type { PrListSource } from "./pr-list-reads";
import { prListQuery } from "./pr-queries";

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
  return useQueries({ queries: PR_FILTER_TABS.map(({ filter }) => prListQuery(source, filter, { enabled, polling })) });
}
