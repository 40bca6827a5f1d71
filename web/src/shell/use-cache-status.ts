import { useQuery } from "@tanstack/react-query";
import { cacheStatusQuery } from "./shell-queries";

export function useCacheStatus() {
  return useQuery(cacheStatusQuery);
}
