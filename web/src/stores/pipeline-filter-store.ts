import { create } from "zustand";

export interface PipelineFilterState {
  workspaceKey: string | null;
  scopedPins: ReadonlyMap<string, readonly number[]>;
  selectedPipelineId: number | null;
  pinned: readonly number[];
  myBranchOnly: boolean;
  pinnedOnly: boolean;
  selectPipeline(id: number | null): void;
  setWorkspace(key: string): void;
  togglePin(id: number): void;
  isPinned(id: number): boolean;
  setMyBranchOnly(flag: boolean): void;
  setPinnedOnly(flag: boolean): void;
}

export const usePipelineFilterStore = create<PipelineFilterState>()((set, get) => ({
  workspaceKey: null,
  scopedPins: new Map(),
  selectedPipelineId: null,
  pinned: [],
  myBranchOnly: false,
  pinnedOnly: false,
  selectPipeline: (id) => set({ selectedPipelineId: id }),
  setWorkspace(key) {
    const state = get();
    if (key === state.workspaceKey) return;
    const scopedPins = new Map(state.scopedPins);
    if (state.workspaceKey !== null) scopedPins.set(state.workspaceKey, state.pinned);
    // Pins made before the first workspace was known belong to it.
    const pinned = scopedPins.get(key) ?? (state.workspaceKey === null ? state.pinned : []);
    set({ workspaceKey: key, scopedPins, selectedPipelineId: null, myBranchOnly: false, pinnedOnly: false, pinned });
  },
  togglePin(id) {
    set((s) => ({ pinned: s.pinned.includes(id) ? s.pinned.filter((p) => p !== id) : [...s.pinned, id] }));
  },
  isPinned: (id) => get().pinned.includes(id),
  setMyBranchOnly: (flag) => set({ myBranchOnly: flag }),
  setPinnedOnly: (flag) => set({ pinnedOnly: flag }),
}));
