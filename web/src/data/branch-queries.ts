import { queryOptions } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import type { RepositoryScopeDto } from "../api/types";
import { QueryKeys } from "./query-keys";
import { isCurrentScope } from "./repository-scope";
import { SCOPE_CHANGED } from "./repositories";
import type { PrCreationBranchListDto } from "../api/pr-creation-types";

export const MAX_SEARCH_UNITS = 256;

export function branchSearchQuery(scope: RepositoryScopeDto, repoId: string, search: string, cursor: string | null, enabled: boolean) {
  return queryOptions({
    queryKey: QueryKeys.prCreationBranches(scope, repoId, search, cursor),
    queryFn: async ({ signal }) => {
      const page = (await ApiClient.searchPrCreationBranches(scope, repoId, search, cursor)) as PrCreationBranchListDto;
      if (signal.aborted || !isCurrentScope(scope)) throw new Error(SCOPE_CHANGED);
      return page;
    },
    enabled,
    staleTime: 0,
    retry: false,
    refetchOnWindowFocus: false,
  });
}
