import { queryOptions, useIsFetching } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { ApiClient } from "../api/client";
import type { PrListFilter } from "../api/types";
import { QueryKeys } from "./query-keys";
import { prListKey, readPrList, type PrListSource } from "./pr-list-reads";

export const PR_LIST_POLL_MS = 30_000;

// One tab's list; a repository's list is not asked again after a failure, its scope may be gone.
export function prListQuery(source: PrListSource, filter: PrListFilter, { enabled, polling }: { enabled: boolean; polling: boolean }) {
  return queryOptions({
    queryKey: prListKey(source, filter),
    queryFn: ({ client, signal }) => readPrList(client, source, filter, signal),
    enabled,
    refetchInterval: polling ? PR_LIST_POLL_MS : false,
    ...(source.kind === "repository" ? { retry: false } : {}),
  });
}

export interface SummaryPlace {
  accountId: string | null;
  org: string | null;
  project: string | null;
}

// The shell polls it while `wanted`; the list view only observes it (`wanted` false).
export function prSidebarSummaryQuery({ accountId, org, project }: SummaryPlace, wanted: boolean) {
  return queryOptions({
    queryKey: QueryKeys.prSidebarSummary(accountId ?? "", org ?? "", project ?? ""),
    queryFn: () => ApiClient.getPrSidebarSummary(org!, project!),
    enabled: wanted && !!org && !!project,
    refetchInterval: 60_000,
    refetchIntervalInBackground: true,
  });
}

// The palette's own entry under the lists' root: it names the account, so a sign-out clears it too.
export function palettePullRequestsQuery(accountId: string | null, org: string | null, project: string | null, enabled: boolean) {
  return queryOptions({
    queryKey: [...QueryKeys.prListRoot, accountId, org, project, "all_active"],
    queryFn: () => ApiClient.listPullRequests(org!, project!, "all_active"),
    enabled: enabled && org !== null && project !== null,
  });
}

// Whether a list of the workspace is still on its first read. What only marks the screen (the
// badge, the sidebar's counts) waits for it rather than compete with it for the back end and
// the page.
export function useFirstListReadsOut({ org, project }: { org: string | null; project: string | null }): boolean {
  const out = useIsFetching({
    queryKey: [...QueryKeys.prListRoot, org ?? "", project ?? ""],
    predicate: (query) => query.state.data === undefined,
  });
  return out > 0;
}

// Whether a mark of the workspace's sidebar may be asked now: no list of the workspace is on its
// first read, looked at only after the commit that shows the workspace, which is the one that
// begins those reads (looked at within it, the mark would go out first).
export function useAfterFirstListReads(workspace: { key: string | null; org: string | null; project: string | null }): boolean {
  const listsOut = useFirstListReadsOut(workspace);
  const [looked, setLooked] = useState<string | null>(null);
  useEffect(() => {
    const timer = setTimeout(() => setLooked(workspace.key), 0);
    return () => clearTimeout(timer);
  }, [workspace.key]);
  return looked === workspace.key && !listsOut;
}
