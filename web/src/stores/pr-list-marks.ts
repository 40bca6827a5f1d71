import { create } from "zustand";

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
