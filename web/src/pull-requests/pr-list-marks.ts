import type { QueryClient } from "@tanstack/react-query";
import { create } from "zustand";
import { ApiClient } from "../api/client";
import { QueryKeys } from "../data/query-keys";

// Whether a tab's last answer was the back end's stored copy, given while the network is gone,
// and when the tab last had a fresh one.
export interface ListMark {
  outdated: boolean;
  freshAt: number | null;
}

interface ListMarks {
  marks: Record<string, ListMark>;
  note(key: string, outdated: boolean): void;
}

export const usePrListMarks = create<ListMarks>((set) => ({
  marks: {},
  note: (key, outdated) =>
    set((state) => {
      const previous = state.marks[key];
      const freshAt = outdated ? (previous?.freshAt ?? null) : Date.now();
      if (previous && previous.outdated === outdated && outdated) return state;
      return { marks: { ...state.marks, [key]: { outdated, freshAt } } };
    }),
}));

export function markKey(queryKey: readonly unknown[]): string {
  return JSON.stringify(queryKey);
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
