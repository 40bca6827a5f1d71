import { queryOptions } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import { QueryKeys } from "./query-keys";

// Filled only by a check the user asks for; nothing fetches it by itself.
export const updateStatusQuery = queryOptions({
  queryKey: QueryKeys.updateStatus,
  queryFn: () => ApiClient.checkForUpdates(),
  enabled: false,
});
