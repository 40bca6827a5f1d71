import type { QueryClient } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import type { PrListItemDto, RepositoryScopeDto } from "../api/types";
import { QueryKeys } from "../data/query-keys";
import { isCurrentScope } from "../data/repository-scope";
import { navigationGeneration } from "../stores/navigation-store";
import type { PrCreationPrRefDto } from "./types";

const FILTERS = ["assigned_to_me", "created_by_me", "all_active"] as const;

// Fetches the lists that show the new pull request again; true when "created by me" holds it.
export async function refreshAfterPrCreation(client: QueryClient, scope: RepositoryScopeDto, pr: PrCreationPrRefDto): Promise<boolean> {
  const generation = navigationGeneration();
  const valid = () => isCurrentScope(scope) && navigationGeneration() === generation;
  if (!valid()) return false;
  const keys = [
    ...FILTERS.map((filter) => QueryKeys.prList(scope.orgName, pr.projectName, filter)),
    ...FILTERS.map((filter) => QueryKeys.repositoryPrList(scope, pr.repoId, filter)),
    QueryKeys.prSidebarSummary(scope.accountId, scope.orgName, pr.projectName),
  ];
  await Promise.all(keys.map((queryKey) => client.cancelQueries({ queryKey, exact: true })));
  if (!valid()) return false;
  const lists = await Promise.allSettled(
    FILTERS.map(async (filter) => {
      const items = (await ApiClient.refreshPullRequests(scope.orgName, pr.projectName, filter)) as PrListItemDto[];
      if (valid()) client.setQueryData(QueryKeys.prList(scope.orgName, pr.projectName, filter), items);
      return items;
    }),
  );
  await Promise.allSettled(keys.slice(FILTERS.length).map((queryKey) => client.invalidateQueries({ queryKey, exact: true })));
  if (!valid() || lists.some((list) => list.status === "rejected")) return false;
  const mine = lists[1].status === "fulfilled" ? lists[1].value : [];
  return mine.some((item) => item.id === pr.prId && item.repoId === pr.repoId);
}
