import type { QueryClient } from "@tanstack/react-query";
import { QueryKeys } from "../../data/query-keys";

// The families a vote or a completion changes; active ones refetch before the caller goes on.
export function invalidateAfterReviewWrite(client: QueryClient, prDetailKey: readonly unknown[] | null) {
  const keys: (readonly unknown[])[] = [
    QueryKeys.prListRoot,
    QueryKeys.repositoryPrRoot,
    QueryKeys.badgeCount,
    QueryKeys.prSidebarSummaryRoot,
    QueryKeys.prCompletionReadinessRoot,
  ];
  if (prDetailKey) keys.push(prDetailKey);
  return Promise.all(keys.map((queryKey) => client.invalidateQueries({ queryKey })));
}
