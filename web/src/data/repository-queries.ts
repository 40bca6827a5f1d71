import { queryOptions, useQuery, type QueryClient } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import type { RepositoryScopeDto } from "../api/types";
import { QueryKeys } from "./query-keys";
import { isCurrentScope, isDeniedError } from "./repository-scope";
import { useRepositorySidebarStore } from "../stores/repository-sidebar-store";

export const SELECTION_CHANGED = "Repository selection changed";

// An answer for a repository that is no longer the selected one of the shown workspace is
// refused; a denied one wipes the cached entry so the failure shows instead of old data.
async function forSelected<T>(
  client: QueryClient,
  key: readonly unknown[],
  scope: RepositoryScopeDto,
  repoId: string,
  signal: AbortSignal,
  call: () => Promise<T>,
): Promise<T> {
  const stillSelected = () =>
    !signal.aborted && isCurrentScope(scope) && useRepositorySidebarStore.getState().selectedRepoId === repoId;
  try {
    const answer = await call();
    if (!stillSelected()) throw new Error(SELECTION_CHANGED);
    return answer;
  } catch (error) {
    if (!stillSelected()) throw new Error(SELECTION_CHANGED);
    if (isDeniedError(error)) client.getQueryCache().find({ queryKey: key, exact: true })?.setState({ data: undefined, dataUpdatedAt: 0 });
    throw error;
  }
}

export function repositoryDetailQuery(scope: RepositoryScopeDto | null, repoId: string | null) {
  const key = QueryKeys.repositoryDetail(scope, repoId ?? "");
  return queryOptions({
    queryKey: key,
    queryFn: ({ client, signal }) => forSelected(client, key, scope!, repoId!, signal, () => ApiClient.getRepositoryDetail(scope!, repoId!)),
    enabled: scope !== null && repoId !== null,
    staleTime: 300_000,
    gcTime: 600_000,
    retry: false,
    refetchOnWindowFocus: false,
  });
}

export function repositoryBranchesQuery(scope: RepositoryScopeDto | null, repoId: string, disabled: boolean) {
  const key = QueryKeys.repositoryBranches(scope, repoId);
  return queryOptions({
    queryKey: key,
    queryFn: ({ client, signal }) => forSelected(client, key, scope!, repoId, signal, () => ApiClient.listRepositoryBranches(scope!, repoId)),
    enabled: scope !== null && !disabled,
    staleTime: 60_000,
    gcTime: 600_000,
    retry: false,
    refetchOnWindowFocus: false,
  });
}

export function useRepositoryDetail(scope: RepositoryScopeDto | null, repoId: string | null) {
  const query = useQuery(repositoryDetailQuery(scope, repoId));
  const denied = query.isError && isDeniedError(query.error);
  return { query, data: denied ? undefined : query.data, denied };
}

export function useRepositoryBranches(scope: RepositoryScopeDto | null, repoId: string, disabled: boolean) {
  const query = useQuery(repositoryBranchesQuery(scope, repoId, disabled));
  const denied = query.isError && isDeniedError(query.error);
  return { query, data: denied ? undefined : query.data, denied };
}
