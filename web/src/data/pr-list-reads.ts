import type { QueryClient } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import type { PrListFilter, PrListItemDto, RepositoryScopeDto } from "../api/types";
import { QueryKeys } from "./query-keys";
import { SCOPE_CHANGED } from "./repositories";
import { isCurrentScope, isDeniedError } from "./repository-scope";
import { useNavigationStore } from "../stores/navigation-store";
import { markKey, usePrListMarks } from "../stores/pr-list-marks";

// Where a tab's list comes from: the whole project, or one repository while the list is narrowed to it.
export type PrListSource =
  | { kind: "project"; org: string; project: string }
  | { kind: "repository"; scope: RepositoryScopeDto; repoId: string };

export function prListKey(source: PrListSource, filter: PrListFilter): readonly unknown[] {
  return source.kind === "project"
    ? QueryKeys.prList(source.org, source.project, filter)
    : QueryKeys.repositoryPrList(source.scope, source.repoId, filter);
}

export function isScopeChanged(error: unknown): boolean {
  return error instanceof Error && error.message === SCOPE_CHANGED;
}

function scopeChanged(): Error {
  return new Error(SCOPE_CHANGED);
}

export async function fetchRepositoryPrList(
  client: QueryClient,
  scope: RepositoryScopeDto,
  repoId: string,
  filter: PrListFilter,
  signal: AbortSignal,
): Promise<PrListItemDto[]> {
  let list: PrListItemDto[];
  try {
    list = await ApiClient.listRepositoryPullRequests(scope, repoId, filter);
  } catch (error) {
    // A refused list must not survive in the cache: the user may no longer be allowed to see it.
    if (!signal.aborted && isCurrentScope(scope) && isDeniedError(error)) {
      client
        .getQueryCache()
        .find({ queryKey: QueryKeys.repositoryPrList(scope, repoId, filter), exact: true })
        ?.setState({ data: undefined, dataUpdatedAt: 0 });
    }
    throw error;
  }
  if (signal.aborted || !isCurrentScope(scope)) throw scopeChanged();
  return list;
}

export async function refetchRepositoryPrList(
  client: QueryClient,
  scope: RepositoryScopeDto,
  repoId: string,
  filter: PrListFilter,
): Promise<PrListItemDto[]> {
  const queryKey = QueryKeys.repositoryPrList(scope, repoId, filter);
  await client.cancelQueries({ queryKey, exact: true });
  if (!isCurrentScope(scope)) throw scopeChanged();
  return client.fetchQuery({
    queryKey,
    queryFn: ({ signal }) => fetchRepositoryPrList(client, scope, repoId, filter, signal),
    staleTime: 0,
    retry: false,
  });
}

const untilAborted = (signal: AbortSignal) =>
  new Promise<void>((resolve) => (signal.aborted ? resolve() : signal.addEventListener("abort", () => resolve(), { once: true })));

// Reads that are letting another go first; none waits for one of these, so none waits in a ring.
const waiting = new Set<string>();

// The first read of the shown tab, if one is under way.
function shownFirstRead(client: QueryClient, source: PrListSource, filter: PrListFilter): Promise<unknown> | null {
  const shown = useNavigationStore.getState().prTab;
  if (shown === filter) return null;
  const query = client.getQueryCache().find({ queryKey: prListKey(source, shown), exact: true });
  if (!query || waiting.has(query.queryHash)) return null;
  return query.state.data === undefined && query.state.fetchStatus === "fetching" ? (query.promise ?? null) : null;
}

// A tab that is not shown lets the shown tab's first read go ahead of it: the back end and the
// page then give the list on screen their whole time, and the other two follow once it has
// answered. Only a read under way is waited for, so a shown tab that is never read holds nothing
// back; the tabs are asked in one pass, the shown one perhaps last, hence one look again after
// that pass.
async function afterShownFirstRead(client: QueryClient, source: PrListSource, filter: PrListFilter, signal: AbortSignal): Promise<void> {
  if (useNavigationStore.getState().prTab === filter) return;
  const own = client.getQueryCache().find({ queryKey: prListKey(source, filter), exact: true })?.queryHash ?? null;
  if (own !== null) waiting.add(own);
  try {
    let ahead = shownFirstRead(client, source, filter);
    if (!ahead) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      ahead = shownFirstRead(client, source, filter);
    }
    if (ahead) await Promise.race([ahead.catch(() => undefined), untilAborted(signal)]);
  } finally {
    if (own !== null) waiting.delete(own);
  }
}

// A tab's read: the answer is refused when navigation moved on while it was under way.
// `together`: asked beside the other tabs, not after the shown one.
export async function readPrList(
  client: QueryClient,
  source: PrListSource,
  filter: PrListFilter,
  signal: AbortSignal,
  { together = false }: { together?: boolean } = {},
): Promise<PrListItemDto[]> {
  const generation = useNavigationStore.getState().prGeneration;
  if (!together) {
    await afterShownFirstRead(client, source, filter, signal);
    if (signal.aborted) throw scopeChanged();
  }
  let list: PrListItemDto[];
  if (source.kind === "project") {
    list = await ApiClient.listPullRequests(source.org, source.project, filter);
    // The mark follows the list rather than holding it back: asked now, the status would wait
    // behind whatever the back end and the page still do with the other tabs' lists.
    void noteListAnswer(client, prListKey(source, filter));
  } else {
    list = await fetchRepositoryPrList(client, source.scope, source.repoId, filter, signal);
  }
  if (signal.aborted || useNavigationStore.getState().prGeneration !== generation) throw scopeChanged();
  return list;
}

// A refresh's read of one tab: past the back end's cache, written into the tab's entry only
// while the same workspace and navigation are on screen.
export async function refreshPrList(
  client: QueryClient,
  source: PrListSource,
  filter: PrListFilter,
  isStillCurrent: () => boolean,
): Promise<PrListItemDto[]> {
  const queryKey = prListKey(source, filter);
  let list: PrListItemDto[];
  if (source.kind === "project") {
    // The tab's own read is cancelled once this answer is in, not before: cancelled at the
    // start, a first read that was nearly done would leave the tab empty until the refresh
    // answers, and its answer would be thrown away after the back end did the work.
    list = await ApiClient.refreshPullRequests(source.org, source.project, filter);
    await noteListAnswer(client, queryKey);
    if (!isStillCurrent()) throw scopeChanged();
    await client.cancelQueries({ queryKey, exact: true });
  } else {
    list = await refetchRepositoryPrList(client, source.scope, source.repoId, filter);
  }
  if (!isStillCurrent()) throw scopeChanged();
  client.setQueryData(queryKey, list);
  return list;
}

// The list answer itself is a bare array: the cache status, asked right after it, says
// whether it came from the stored copy. The banner reads the same answer.
export async function noteListAnswer(client: QueryClient, queryKey: readonly unknown[]): Promise<void> {
  let outdated = false;
  try {
    const status = await ApiClient.getCacheStatus();
    client.setQueryData(QueryKeys.cacheStatus, status);
    outdated = status.stale;
  } catch {
    // The banner's own poll tries again; the list is shown as it came.
  }
  usePrListMarks.getState().note(markKey(queryKey), outdated);
}
