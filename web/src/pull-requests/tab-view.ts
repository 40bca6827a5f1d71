import type { UseQueryResult } from "@tanstack/react-query";
import { errorText } from "../api/command-error";
import type { PrListItemDto } from "../api/types";
import { isDeniedError } from "../data/repository-scope";
import type { ListMark } from "../stores/pr-list-marks";
import { isScopeChanged } from "../data/pr-list-reads";

export interface TabView {
  items: readonly PrListItemDto[];
  loading: boolean;
  errorText: string | null;
  // Showing a list kept from before a transient failure, or the stored copy the back end
  // answered while the network is gone.
  stale: boolean;
  count: number | string;
  updatedAt: number;
  // When the shown list was last fresh, as far as this page knows.
  staleSince: number;
}

// A transient failure keeps the last list on screen, marked as outdated; a refusal shows the
// failure. A read refused because navigation moved on is never shown.
export function tabView(query: UseQueryResult<PrListItemDto[]>, repositoryFilter: boolean, mark?: ListMark): TabView {
  const failure = query.isError ? query.error : null;
  const overtaken = failure !== null && isScopeChanged(failure);
  const denied = failure !== null && !overtaken && isDeniedError(failure);
  const hasData = query.data !== undefined;
  const kept = failure !== null && !overtaken && !denied && hasData;
  const offlineCopy = mark?.outdated === true && hasData && !denied && !overtaken;
  const stale = kept || offlineCopy;
  const items = query.data ?? [];
  return {
    items,
    loading: !hasData && (query.isPending || overtaken),
    errorText: failure !== null && !overtaken && !stale ? errorText(failure) : null,
    stale,
    count: repositoryFilter && (!hasData || denied) ? "—" : items.length,
    updatedAt: query.dataUpdatedAt,
    staleSince: mark?.freshAt ?? query.dataUpdatedAt,
  };
}
