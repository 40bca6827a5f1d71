import { queryOptions, useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import { ApiClient } from "../api/client";
import type { RepositoryDto, RepositoryListDto, RepositoryPinsDto, RepositoryScopeDto } from "../api/types";
import { useNavigationStore } from "../stores/navigation-store";
import { useRepositorySidebarStore } from "../stores/repository-sidebar-store";
import { QueryKeys } from "./query-keys";
import { isCurrentScope, isDeniedError } from "./repository-scope";
import { useCurrentRepositoryScope } from "./use-current-scope";

export const SCOPE_CHANGED = "Scope changed";

// Answers for a workspace that is no longer shown are refused, whatever they say.
async function forCurrentScope<T>(scope: RepositoryScopeDto, signal: AbortSignal, call: () => Promise<T>): Promise<T> {
  try {
    const result = await call();
    if (signal.aborted || !isCurrentScope(scope)) throw new Error(SCOPE_CHANGED);
    return result;
  } catch (error) {
    if (signal.aborted || !isCurrentScope(scope)) throw new Error(SCOPE_CHANGED);
    throw error;
  }
}

// A denied answer wipes the cached list, so the view shows the failure instead of data the
// user may no longer see; a transient one keeps the last list visible.
export async function loadRepositories(client: QueryClient, scope: RepositoryScopeDto, signal: AbortSignal): Promise<RepositoryListDto> {
  try {
    return await forCurrentScope(scope, signal, () => ApiClient.listRepositories(scope));
  } catch (error) {
    if (!signal.aborted && isCurrentScope(scope) && isDeniedError(error)) {
      client.getQueryCache().find({ queryKey: QueryKeys.repositories(scope), exact: true })?.setState({ data: undefined, dataUpdatedAt: 0 });
    }
    throw error;
  }
}

interface RepositoryFacts {
  defaultBranch: string | null | undefined;
  isDisabled: boolean | undefined;
}

function factsOf(repositories: readonly RepositoryDto[]): Map<string, RepositoryFacts> {
  return new Map(repositories.map((r) => [r.id, { defaultBranch: r.defaultBranch, isDisabled: r.isDisabled }]));
}

// Read only while something shows the list (`wanted`): the view, the open sidebar section, or a caller that forces it.
export function repositoriesQuery(scope: RepositoryScopeDto | null, wanted: boolean) {
  return queryOptions({
    queryKey: QueryKeys.repositories(scope),
    queryFn: ({ client, signal }) => loadRepositories(client, scope!, signal),
    enabled: scope !== null && wanted,
    staleTime: 300_000,
    gcTime: 600_000,
    refetchOnWindowFocus: false,
    retry: false,
  });
}

export function repositoryPinsQuery(scope: RepositoryScopeDto | null) {
  return queryOptions({
    queryKey: QueryKeys.repositoryPins(scope),
    queryFn: ({ signal }) => forCurrentScope(scope!, signal, () => ApiClient.getRepositoryPins(scope!)),
    enabled: scope !== null,
    staleTime: Infinity,
    retry: false,
    refetchOnWindowFocus: false,
  });
}

export function useRepositories(force = false) {
  const client = useQueryClient();
  const scope = useCurrentRepositoryScope();
  const view = useNavigationStore((s) => s.view);
  const expanded = useRepositorySidebarStore((s) => s.expanded);
  const query = useQuery(repositoriesQuery(scope, force || view === "repositories" || expanded));

  // New data for the selected repository's scope refreshes its detail, and its branches too when
  // the repository itself changed.
  const previous = useRef<{ scope: string; updatedAt: number; facts: Map<string, RepositoryFacts> } | null>(null);
  useEffect(() => {
    if (!scope || !query.data) return;
    const scopeText = JSON.stringify(scope);
    const last = previous.current;
    if (last && last.scope === scopeText && last.updatedAt === query.dataUpdatedAt) return;
    const facts = factsOf(query.data.repositories);
    previous.current = { scope: scopeText, updatedAt: query.dataUpdatedAt, facts };
    const selected = useRepositorySidebarStore.getState().selectedRepoId;
    if (!selected) return;
    void client.invalidateQueries({ queryKey: QueryKeys.repositoryDetail(scope, selected), exact: true });
    const now = facts.get(selected);
    const before = last?.scope === scopeText ? last.facts.get(selected) : undefined;
    if (!now || !before || now.defaultBranch !== before.defaultBranch || now.isDisabled !== before.isDisabled) {
      void client.invalidateQueries({ queryKey: QueryKeys.repositoryBranches(scope, selected), exact: true });
    }
  }, [client, scope, query.data, query.dataUpdatedAt]);

  const denied = query.isError && isDeniedError(query.error);
  return { scope, query, data: denied ? undefined : query.data, denied };
}

export function useRepositoryPins() {
  const client = useQueryClient();
  const scope = useCurrentRepositoryScope();
  const query = useQuery(repositoryPinsQuery(scope));
  const mutation = useMutation({
    mutationKey: QueryKeys.repositoryPins(scope),
    mutationFn: ({ repoId, pinned }: { repoId: string; pinned: boolean }) => ApiClient.setRepositoryPin(scope!, repoId, pinned),
    onSuccess: (answer: RepositoryPinsDto) => {
      if (scope && isCurrentScope(scope)) client.setQueryData(repositoryPinsQuery(scope).queryKey, answer);
    },
  });
  return { scope, query, mutation };
}
