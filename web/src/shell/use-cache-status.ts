import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "../api/client";

export const CACHE_STATUS_KEY = ["cache-status"] as const;

export function useCacheStatus() {
  return useQuery({
    queryKey: CACHE_STATUS_KEY,
    queryFn: ApiClient.getCacheStatus,
    refetchInterval: 15_000,
    refetchIntervalInBackground: true,
  });
}
