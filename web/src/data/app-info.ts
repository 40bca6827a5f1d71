import { queryOptions, useQuery } from "@tanstack/react-query";
import { QueryKeys } from "./query-keys";
import { errorText } from "../api/command-error";
import { appInfo, type AppInfo } from "../lib/app-info";

export type AppInfoState = { status: "loading" } | { status: "ready"; info: AppInfo } | { status: "failed"; message: string };

// Asked once per page, online or not (it is the local back end): the name and version do not
// change while the program runs, and a failure stays shown rather than being asked again.
export const appInfoQuery = queryOptions({
  queryKey: QueryKeys.appInfo,
  queryFn: () => appInfo(),
  staleTime: Infinity,
  retry: false,
  networkMode: "always",
  refetchOnWindowFocus: false,
  refetchOnReconnect: false,
});

export function useAppInfo(): AppInfoState {
  const query = useQuery(appInfoQuery);
  if (query.isSuccess) return { status: "ready", info: query.data };
  if (query.isError) return { status: "failed", message: errorText(query.error) };
  return { status: "loading" };
}
