import type { QueryClient } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import type { PrListItemDto, RepositoryScopeDto } from "../api/types";
import { QueryKeys } from "../data/query-keys";
import { SCOPE_CHANGED } from "../data/repositories";
import { isCurrentScope } from "../data/repository-scope";
import { fetchRepositoryPrList, noteListAnswer } from "../data/pr-list-reads";
import { navigationGeneration } from "../stores/navigation-store";
import type { PrCreationPrRefDto } from "../api/pr-creation-types";

const FILTERS = ["assigned_to_me", "created_by_me", "all_active"] as const;

interface Read {
  queryKey: readonly unknown[];
  read: (signal: AbortSignal) => Promise<unknown>;
}

// Reads again everything that shows the new pull request: the project's and the repository's
// lists, the sidebar summary and the badge. True only when every read came back and "created
// by me" holds it; a false answer is what the refresh notice tells the user.
export async function refreshAfterPrCreation(client: QueryClient, scope: RepositoryScopeDto, pr: PrCreationPrRefDto): Promise<boolean> {
  const generation = navigationGeneration();
  const valid = () => isCurrentScope(scope) && navigationGeneration() === generation;
  if (!valid()) return false;
  const { orgName, accountId } = scope;
  const project = pr.projectName;
  const reads: Read[] = [
    ...FILTERS.map((filter): Read => {
      const queryKey = QueryKeys.prList(orgName, project, filter);
      return {
        queryKey,
        read: async () => {
          const list = await ApiClient.refreshPullRequests(orgName, project, filter);
          await noteListAnswer(client, queryKey);
          return list;
        },
      };
    }),
    ...FILTERS.map((filter): Read => ({
      queryKey: QueryKeys.repositoryPrList(scope, pr.repoId, filter),
      read: (signal) => fetchRepositoryPrList(client, scope, pr.repoId, filter, signal),
    })),
    { queryKey: QueryKeys.prSidebarSummary(accountId, orgName, project), read: () => ApiClient.getPrSidebarSummary(orgName, project) },
    { queryKey: QueryKeys.badgeCountFor(accountId, orgName, project), read: () => ApiClient.getBadgeCount() },
  ];
  const keys = [...reads.map(({ queryKey }) => queryKey), QueryKeys.prDetail(orgName, pr.repoId, pr.prId)];
  await Promise.all(keys.map((queryKey) => client.cancelQueries({ queryKey, exact: true })));
  if (!valid()) return false;
  await Promise.all(keys.map((queryKey) => client.invalidateQueries({ queryKey, exact: true, refetchType: "none" })));
  const results = await Promise.allSettled(
    reads.map(({ queryKey, read }) =>
      client.fetchQuery({
        queryKey,
        queryFn: async ({ signal }) => {
          const answer = await read(signal);
          if (signal.aborted || !valid()) throw new Error(SCOPE_CHANGED);
          return answer;
        },
        staleTime: 0,
        retry: false,
      }),
    ),
  );
  if (!valid() || results.some((result) => result.status === "rejected")) return false;
  const mine = (results[1] as PromiseFulfilledResult<PrListItemDto[]>).value;
  return mine.some((item) => item.id === pr.prId && item.repoId === pr.repoId);
}
