import { queryOptions } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import { QueryKeys } from "./query-keys";

// Polled while the popover's page is visible; it catches up when it is shown again.
export const traySnapshotQuery = queryOptions({
  queryKey: QueryKeys.traySnapshot,
  queryFn: () => ApiClient.getTraySnapshot(),
  refetchInterval: 30_000,
});
