import { create } from "zustand";
import type { PrRef, RepositoryScopeDto } from "../api/types";

export type ViewId = "pr" | "pr-create" | "work-items" | "pipeline" | "repositories" | "settings";
export type PrTab = "assigned_to_me" | "created_by_me" | "all_active";
export type PrCreationOrigin = "project_list" | "repository_list" | "repository_detail";
export type WorkItemAssignmentScope = "assigned_to_me" | "unassigned" | "all";
export type WorkItemActivityView = "comments" | "updates";

export interface PrCreationFlow {
  origin: PrCreationOrigin;
  scope: RepositoryScopeDto;
  initialRepoId: string | null;
  returnView: ViewId;
  serial: number;
}

export interface CreatedPrRef {
  prId: number;
  repoId: string;
  repoName: string;
  projectName: string;
  [field: string]: unknown;
}

export interface WorkItemNavigationSnapshot {
  id: number | null;
  assignment: WorkItemAssignmentScope;
  search: string;
  type: string | null;
  state: string | null;
  activity: WorkItemActivityView;
}

interface NavigationFields {
  view: ViewId;
  selectedPr: PrRef | null;
  prTab: PrTab;
  prRepository: { repoId: string; name: string } | null;
  prGeneration: number;
  prSelectionGeneration: number;
  paletteOpen: boolean;
  prCreation: PrCreationFlow | null;
  prCreationOpen: boolean;
  prCreationDirty: boolean;
  prCreationLocked: boolean;
  prCreationExitTarget: ViewId | null;
  prCreationRefreshWarning: boolean;
  selectedWorkItemId: number | null;
  workItemAssignmentScope: WorkItemAssignmentScope;
  workItemSearch: string;
  workItemTypeFilter: string | null;
  workItemStateFilter: string | null;
  workItemActivityView: WorkItemActivityView;
}

export interface NavigationState extends NavigationFields {
  setView(view: ViewId): void;
  setSelectedPr(pr: PrRef | null): void;
  openPr(pr: PrRef): void;
  setPrTab(tab: PrTab): void;
  openRepositoryPrs(repoId: string, name: string): void;
  clearRepositoryFilter(): void;
  resetPrScope(): void;
  setPaletteOpen(open: boolean): void;
  togglePalette(): void;
  openPrCreation(origin: PrCreationOrigin, scope: RepositoryScopeDto, repoId?: string | null): void;
  setPrCreationGuard(dirty: boolean, locked: boolean): void;
  closePrCreation(keep?: boolean): void;
  requestClosePrCreation(target?: ViewId): void;
  confirmPrCreationExit(): void;
  cancelPrCreationExit(): void;
  openCreatedPr(created: CreatedPrRef, origin: PrCreationOrigin, refreshWarning?: boolean): void;
  setSelectedWorkItemId(id: number | null): void;
  setWorkItemAssignmentScope(scope: WorkItemAssignmentScope): void;
  setWorkItemSearch(text: string): void;
  setWorkItemTypeFilter(type: string | null): void;
  setWorkItemStateFilter(state: string | null): void;
  setWorkItemActivityView(tab: WorkItemActivityView): void;
  restoreWorkItemNavigation(snapshot: WorkItemNavigationSnapshot): void;
  resetWorkItemScope(): void;
}

const CLEARED_FLOW = {
  prCreation: null,
  prCreationOpen: false,
  prCreationDirty: false,
  prCreationLocked: false,
  prCreationExitTarget: null,
} as const;

const INITIAL_PR_SCOPE = { prRepository: null, prTab: "assigned_to_me", selectedPr: null } as const;

const INITIAL_WORK_ITEMS = {
  selectedWorkItemId: null,
  workItemAssignmentScope: "assigned_to_me",
  workItemSearch: "",
  workItemTypeFilter: null,
  workItemStateFilter: null,
  workItemActivityView: "comments",
} as const;

export const INITIAL_NAVIGATION: NavigationFields = {
  view: "pr",
  ...INITIAL_PR_SCOPE,
  prGeneration: 0,
  prSelectionGeneration: 0,
  paletteOpen: false,
  ...CLEARED_FLOW,
  prCreationRefreshWarning: false,
  ...INITIAL_WORK_ITEMS,
};

// Page-wide, so that a flow opened again is a new flow.
let flowSerial = 0;

export function inPrCreation(state: NavigationFields): boolean {
  return state.view === "pr-create" && state.prCreation !== null;
}

export const useNavigationStore = create<NavigationState>()((set, get) => ({
  ...INITIAL_NAVIGATION,

  setView(view) {
    const state = get();
    if (view === "pr-create") return;
    if (inPrCreation(state)) {
      if (state.prCreationLocked) return;
      if (state.prCreationDirty) {
        set({ prCreationExitTarget: view });
        return;
      }
      set({ view, ...CLEARED_FLOW, prGeneration: state.prGeneration + 1, ...(view === "pr" ? INITIAL_PR_SCOPE : {}) });
      return;
    }
    set({ view, prGeneration: state.prGeneration + 1, ...(view === "pr" ? INITIAL_PR_SCOPE : {}) });
  },

  setSelectedPr(pr) {
    set((s) => ({ selectedPr: pr, prSelectionGeneration: s.prSelectionGeneration + 1 }));
  },

  openPr(pr) {
    set((s) => ({
      selectedPr: pr,
      view: "pr",
      paletteOpen: false,
      prRepository: null,
      prTab: "assigned_to_me",
      prGeneration: s.prGeneration + 1,
    }));
  },

  setPrTab(tab) {
    set((s) => ({ prTab: tab, prGeneration: s.prGeneration + 1, selectedPr: null }));
  },

  openRepositoryPrs(repoId, name) {
    set((s) => ({
      prRepository: { repoId, name },
      prTab: "all_active",
      view: "pr",
      selectedPr: null,
      prGeneration: s.prGeneration + 1,
    }));
  },

  clearRepositoryFilter() {
    set((s) => ({ prRepository: null, selectedPr: null, prGeneration: s.prGeneration + 1 }));
  },

  resetPrScope() {
    set((s) => ({
      ...INITIAL_PR_SCOPE,
      prGeneration: s.prGeneration + 1,
      ...CLEARED_FLOW,
      prCreationRefreshWarning: false,
      view: s.view === "pr-create" ? "pr" : s.view,
    }));
  },

  setPaletteOpen(open) {
    set({ paletteOpen: open });
  },

  togglePalette() {
    set((s) => ({ paletteOpen: !s.paletteOpen }));
  },

  openPrCreation(origin, scope, repoId = null) {
    const initialRepoId = repoId?.trim() || null;
    if (origin !== "project_list" && initialRepoId === null) return;
    const state = get();
    const returnView = state.view === "pr-create" ? (state.prCreation?.returnView ?? "pr") : state.view;
    flowSerial += 1;
    set({
      prCreation: { origin, scope, initialRepoId, returnView, serial: flowSerial },
      view: "pr-create",
      prCreationOpen: true,
      prCreationExitTarget: null,
    });
  },

  setPrCreationGuard(dirty, locked) {
    set({ prCreationDirty: dirty, prCreationLocked: locked });
  },

  closePrCreation(keep = false) {
    set((s) => ({
      view: s.view === "pr-create" ? (s.prCreation?.returnView ?? "pr") : s.view,
      prCreationOpen: false,
      prCreationDirty: false,
      prCreationLocked: false,
      prCreationExitTarget: null,
      prCreation: keep ? s.prCreation : null,
    }));
  },

  requestClosePrCreation(target) {
    const state = get();
    if (!inPrCreation(state) || state.prCreationLocked) return;
    const to = target ?? state.prCreation?.returnView ?? "pr";
    if (state.prCreationDirty) set({ prCreationExitTarget: to });
    else set({ view: to, ...CLEARED_FLOW });
  },

  confirmPrCreationExit() {
    set((s) => ({
      view: s.prCreationExitTarget ?? s.prCreation?.returnView ?? "pr",
      ...CLEARED_FLOW,
      prGeneration: s.prGeneration + 1,
    }));
  },

  cancelPrCreationExit() {
    set({ prCreationExitTarget: null });
  },

  openCreatedPr(created, origin, refreshWarning = false) {
    set((s) => ({
      view: "pr",
      selectedPr: { prId: created.prId, repoId: created.repoId, project: created.projectName },
      prTab: "created_by_me",
      prRepository: origin === "project_list" ? null : { repoId: created.repoId, name: created.repoName },
      paletteOpen: false,
      ...CLEARED_FLOW,
      prGeneration: s.prGeneration + 1,
      prCreationRefreshWarning: refreshWarning,
    }));
  },

  setSelectedWorkItemId: (id) => set({ selectedWorkItemId: id }),
  setWorkItemAssignmentScope: (scope) => set({ workItemAssignmentScope: scope, selectedWorkItemId: null }),
  setWorkItemSearch: (text) => set({ workItemSearch: text }),
  setWorkItemTypeFilter: (type) => set({ workItemTypeFilter: type }),
  setWorkItemStateFilter: (state) => set({ workItemStateFilter: state }),
  setWorkItemActivityView: (tab) => set({ workItemActivityView: tab }),

  restoreWorkItemNavigation(snapshot) {
    set({
      selectedWorkItemId: snapshot.id,
      workItemAssignmentScope: snapshot.assignment,
      workItemSearch: snapshot.search,
      workItemTypeFilter: snapshot.type,
      workItemStateFilter: snapshot.state,
      workItemActivityView: snapshot.activity,
    });
  },

  resetWorkItemScope() {
    set({ ...INITIAL_WORK_ITEMS });
  },
}));

// Work that may be overtaken by navigation takes this at its start and drops its result when it moved.
export function navigationGeneration(): number {
  const state = useNavigationStore.getState();
  return state.prGeneration + state.prSelectionGeneration;
}
