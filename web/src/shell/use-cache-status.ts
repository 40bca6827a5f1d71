import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { QueryKeys } from "../data/query-keys";
import { cacheStatusQuery } from "../data/account-queries";

export function useCacheStatus() {
  return useQuery(cacheStatusQuery);
}

// Any answer may have come from the stored copies because the network is gone, or be the
// first fresh one after it: the status is asked again soon after, not at its next poll.
export const CACHE_STATUS_FOLLOW_MS = 300;

export function useCacheStatusFollowsAnswers() {
  const client = useQueryClient();
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    const statusHash = JSON.stringify(QueryKeys.cacheStatus);
    const unsubscribe = client.getQueryCache().subscribe((event) => {
      if (event.type !== "updated" || event.action.type !== "success" || event.query.queryHash === statusHash) return;
      if (timer !== null) return;
      timer = setTimeout(() => {
        timer = null;
        void client.invalidateQueries({ queryKey: QueryKeys.cacheStatus, exact: true });
      }, CACHE_STATUS_FOLLOW_MS);
    });
    return () => {
      unsubscribe();
      if (timer !== null) clearTimeout(timer);
    };
  }, [client]);
}
