import { pageStorage } from "../stores/storage";
import { SIDEBAR_MAX_WIDTH, SIDEBAR_MIN_WIDTH } from "./sidebar-geometry";

export const SIDEBAR_WIDTH_KEY = "brinkel.sidebar-width.v1";

export interface SidebarWidthPreference {
  widthPx: number | null;
  collapsed: boolean;
}

const EMPTY: SidebarWidthPreference = { widthPx: null, collapsed: false };
let memory: SidebarWidthPreference | null = null;

const clampStored = (width: number) => Math.min(SIDEBAR_MAX_WIDTH, Math.max(SIDEBAR_MIN_WIDTH, Math.round(width)));
const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

export function parseSidebarWidthPreference(raw: string | null | undefined): SidebarWidthPreference {
  if (!raw) return EMPTY;
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return EMPTY;
  }
  if (value === null || typeof value !== "object") return EMPTY;
  const record = value as { version?: unknown; widthPx?: unknown; collapsed?: unknown };
  if (record.version === 1 && finite(record.widthPx)) return { widthPx: clampStored(record.widthPx), collapsed: false };
  if (record.version === 2 && finite(record.widthPx) && typeof record.collapsed === "boolean") {
    return { widthPx: clampStored(record.widthPx), collapsed: record.collapsed };
  }
  return EMPTY;
}

export function readSidebarWidthPreference(storage: Storage | null = pageStorage()): SidebarWidthPreference {
  if (memory) return memory;
  let raw: string | null = null;
  try {
    raw = storage?.getItem(SIDEBAR_WIDTH_KEY) ?? null;
  } catch {
    raw = null;
  }
  memory = parseSidebarWidthPreference(raw);
  return memory;
}

export function saveSidebarWidthPreference(width: number, collapsed: boolean, storage: Storage | null = pageStorage()): boolean {
  const widthPx = clampStored(width);
  memory = { widthPx, collapsed };
  if (!storage) return false;
  try {
    storage.setItem(SIDEBAR_WIDTH_KEY, JSON.stringify({ version: 2, widthPx, collapsed }));
    return true;
  } catch {
    return false;
  }
}

export function clearSidebarWidthPreference(storage: Storage | null = pageStorage()): boolean {
  memory = EMPTY;
  if (!storage) return false;
  try {
    storage.removeItem(SIDEBAR_WIDTH_KEY);
    return true;
  } catch {
    return false;
  }
}

export function forgetSidebarWidthMemory(): void {
  memory = null;
}
