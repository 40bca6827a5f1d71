import { queryOptions } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import { QueryKeys } from "./query-keys";
import type { ShellWorkspace } from "./shell-workspace";

export const OFFLINE_ACCOUNT_POLL_MS = 3_000;

// Who is signed in; no answer, or a failed one, shows the sign-in screen. The stored sign-in's
// account answered without network is asked again until the network is back.
export const accountQuery = queryOptions({
  queryKey: QueryKeys.account,
  queryFn: () => ApiClient.getAccount(),
  refetchInterval: (query) => (query.state.data?.offline ? OFFLINE_ACCOUNT_POLL_MS : false),
  refetchIntervalInBackground: true,
});

export const cacheStatusQuery = queryOptions({
  queryKey: QueryKeys.cacheStatus,
  queryFn: () => ApiClient.getCacheStatus(),
  refetchInterval: 15_000,
  refetchIntervalInBackground: true,
});

// Asked for its effect: the back end recounts and redraws the taskbar badge and the tray.
// Only once the back end has taken over the shown workspace (`handedOver`).
export function badgeCountQuery({ ready, key, accountId, org, project }: ShellWorkspace, handedOver: string | null, wanted = true) {
  return queryOptions({
    queryKey: QueryKeys.badgeCountFor(accountId ?? "", org ?? "", project ?? ""),
    queryFn: () => ApiClient.getBadgeCount(),
    enabled: wanted && ready && !!org && !!project && handedOver === key,
    refetchInterval: 60_000,
    refetchIntervalInBackground: true,
  });
}
