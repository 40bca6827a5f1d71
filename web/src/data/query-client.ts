import { QueryClient, type DefaultOptions } from "@tanstack/react-query";
import { isCommandError } from "../api/command-error";

// A record the back end marks as final is not asked again; anything else gets two more tries.
export function shouldRetryQuery(failureCount: number, error: unknown): boolean {
  if (isCommandError(error) && error.retryable === false) return false;
  return failureCount < 2;
}

export const QUERY_DEFAULTS: DefaultOptions = {
  queries: {
    staleTime: 30_000,
    gcTime: 300_000,
    refetchOnWindowFocus: true,
    retry: shouldRetryQuery,
  },
  mutations: { retry: false },
};

export function createQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: QUERY_DEFAULTS });
}

// One per page: the main window and the tray popover each load their own page.
export const queryClient = createQueryClient();
