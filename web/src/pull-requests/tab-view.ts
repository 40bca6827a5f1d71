import type { UseQueryResult } from "@tanstack/react-query";
import { toCommandError } from "../api/command-error";
import type { PrListItemDto } from "../api/types";
import { isDeniedError } from "../data/repository-scope";
import { isScopeChanged } from "./pr-list-reads";

export interface TabView {
  items: readonly PrListItemDto[];
  loading: boolean;
  errorText: string | null;
  // Showing a list kept from before a transient failure.
  stale: boolean;
  count: number | string;
  updatedAt: number;
}

// A transient failure keeps the last list on screen, marked as outdated; a refusal shows the
// failure. A read refused because navigation moved on is never shown.
export function tabView(query: UseQueryResult<PrListItemDto[]>, repositoryFilter: boolean): TabView {
  const failure = query.isError ? query.error : null;
  const overtaken = failure !== null && isScopeChanged(failure);
  const denied = failure !== null && !overtaken && isDeniedError(failure);
  const hasData = query.data !== undefined;
  const stale = failure !== null && !overtaken && !denied && hasData;
  const items = query.data ?? [];
  return {
    items,
    loading: !hasData && (query.isPending || overtaken),
    errorText: failure !== null && !overtaken && !stale ? toCommandError(failure).message : null,
    stale,
    count: repositoryFilter && (!hasData || denied) ? "—" : items.length,
    updatedAt: query.dataUpdatedAt,
  };
}
