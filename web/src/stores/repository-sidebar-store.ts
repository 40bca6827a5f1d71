import { create } from "zustand";
import { pageStorage } from "./storage";

export const REPOSITORY_SIDEBAR_KEY = "brinkel.repository-sidebar.v1";

export function readRepositorySidebarExpanded(storage: Storage | null): boolean {
  try {
    const raw = storage?.getItem(REPOSITORY_SIDEBAR_KEY);
    if (!raw) return false;
    const value: unknown = JSON.parse(raw);
    if (value === null || typeof value !== "object") return false;
    const record = value as { version?: unknown; expanded?: unknown };
    return record.version === 1 && record.expanded === true;
  } catch {
    return false;
  }
}

export function writeRepositorySidebarExpanded(storage: Storage | null, expanded: boolean): boolean {
  if (!storage) return false;
  try {
    storage.setItem(REPOSITORY_SIDEBAR_KEY, JSON.stringify({ version: 1, expanded }));
    return true;
  } catch {
    return false;
  }
}

export interface RepositorySidebarState {
  selectedRepoId: string | null;
  search: string;
  expanded: boolean;
  preferenceSaveFailed: boolean;
  select(id: string | null): void;
  setSearch(text: string): void;
  setExpanded(expanded: boolean): void;
  resetScope(): void;
}

export const useRepositorySidebarStore = create<RepositorySidebarState>()((set) => ({
  selectedRepoId: null,
  search: "",
  expanded: readRepositorySidebarExpanded(pageStorage()),
  preferenceSaveFailed: false,
  select: (id) => set({ selectedRepoId: id }),
  setSearch: (text) => set({ search: text }),
  setExpanded: (expanded) => set({ expanded, preferenceSaveFailed: !writeRepositorySidebarExpanded(pageStorage(), expanded) }),
  resetScope: () => set({ selectedRepoId: null, search: "" }),
}));
