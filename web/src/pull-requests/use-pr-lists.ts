import { useQueries, type UseQueryResult } from "@tanstack/react-query";
import { useEffect, useMemo } from "react";
import type { PrListItemDto } from "../api/types";
import { useCurrentRepositoryScope } from "../data/use-current-scope";
import { PR_FILTER_TABS } from "../ui/pr-format";
import { isScopeChanged, type PrListSource } from "../data/pr-list-reads";
import { prListQuery } from "../data/pr-list-queries";

export function usePrListSource(org: string, project: string, repository: { repoId: string } | null): PrListSource {
  const scope = useCurrentRepositoryScope();
  const repoId = repository?.repoId ?? null;
  return useMemo(
    () => (repoId !== null && scope ? { kind: "repository", scope, repoId } : { kind: "project", org, project }),
    [org, project, repoId, scope],
  );
}

// A tab with nothing to show and no read under way: its read was overtaken by navigation (a
// new workspace raises the generation while its first reads are out) or cancelled by a refresh
// that then wrote nothing. Left alone it would wait for the next poll.
function waitsForNothing(query: UseQueryResult<PrListItemDto[]>): boolean {
  return query.data === undefined && query.fetchStatus === "idle" && (query.isPending || (query.isError && isScopeChanged(query.error)));
}

// All three tabs are read at once: each tab shows its count.
export function usePrLists(source: PrListSource, enabled: boolean, polling: boolean): UseQueryResult<PrListItemDto[]>[] {
  const queries = useQueries({ queries: PR_FILTER_TABS.map(({ filter }) => prListQuery(source, filter, { enabled, polling })) });
  const stuck = queries.map((query) => enabled && waitsForNothing(query));
  const stuckKey = stuck.join();
  useEffect(() => {
    queries.forEach((query, index) => void (stuck[index] && query.refetch()));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- The queries' results are new objects on each render; what matters is which tabs are stuck.
  }, [stuckKey]);
  return queries;
}
